#pragma once
// Helpers of the board canvas tests: a shown frame holding one canvas of a known client size,
// pixels of drawn boards, and components placed by pixel rectangle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/base64.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "components/components.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {

struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Whether any pixel of the image (or of the rectangle of it) has the colour.
inline bool has_colour(const wxImage& image, Rgb colour, wxRect area = wxRect()) {
    if (area.IsEmpty()) {
        area = wxRect(image.GetSize());
    }
    area.Intersect(wxRect(image.GetSize()));
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            if (pixel(image, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

inline bool all_colour(const wxImage& image, Rgb colour, const wxRect& area) {
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            if (pixel(image, x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

inline constexpr Rgb WHITE{255, 255, 255};
inline constexpr Rgb SELECTION{40, 100, 220};

// Board fractions that give exactly this pixel rectangle on a surface of the size.
inline Fields placed(const wxRect& r, const wxSize& surface, Fields named = Fields::object()) {
    named["x"] = static_cast<double>(r.x) / surface.GetWidth();
    named["y"] = static_cast<double>(r.y) / surface.GetHeight();
    named["width"] = static_cast<double>(r.width) / surface.GetWidth();
    named["height"] = static_cast<double>(r.height) / surface.GetHeight();
    return named;
}

// A PNG of the size, its left half one colour and its right half another, as base64 text.
inline std::string png_base64(int width, int height, Rgb left, Rgb right) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = x < width / 2 ? left : right;
            image.SetRGB(x, y, static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                         static_cast<unsigned char>(c.b));
        }
    }
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return wxBase64Encode(bytes.data(), bytes.size()).utf8_string();
}

// A shown top-level frame whose only child is the canvas, sized to the client size.
template <typename Canvas = BoardCanvas>
class CanvasFrame {
public:
    template <typename... Args>
    explicit CanvasFrame(wxSize client, BoardPtr board, Args&&... args)
        : frame_(new wxFrame(nullptr, wxID_ANY, "canvas test", wxPoint(20, 20))) {
        canvas_ = new Canvas(frame_, std::move(board), std::forward<Args>(args)...);
        frame_->SetClientSize(client);
        frame_->Show();
        canvas_->SetSize(client);
        wxYield();
    }
    ~CanvasFrame() {
        if (canvas_->HasCapture()) {
            canvas_->ReleaseMouse();
        }
        delete frame_;
    }
    CanvasFrame(const CanvasFrame&) = delete;
    CanvasFrame& operator=(const CanvasFrame&) = delete;

    Canvas& canvas() { return *canvas_; }
    Canvas* operator->() { return canvas_; }
    wxFrame& frame() { return *frame_; }

private:
    wxFrame* frame_;
    Canvas* canvas_;
};

// What render_board draws into a fresh surface of the size.
inline wxImage rendered(BoardCanvas& canvas, wxSize size, bool include_selection) {
    wxBitmap bitmap(size, 32);
    {
        wxMemoryDC dc(bitmap);
        canvas.render_board(dc, size, include_selection);
    }
    return bitmap.ConvertToImage();
}

inline wxMouseEvent mouse(wxEventType type, int x, int y, bool left_down = false) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = left_down;
    return event;
}

}  // namespace lumora::testing
