#pragma once
// Bitmaps drawn the way the board renderer draws them (32 bits, a white board), with solid
// blocks of known colour so that a reader's decoded pixels can be compared.
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace lumora::testing {

struct ColourBlock {
    wxRect rect;
    wxColour colour;
};

inline const ColourBlock BOARD_BLOCKS[] = {
    {wxRect(100, 100, 400, 300), wxColour(200, 30, 30)},
    {wxRect(900, 400, 500, 400), wxColour(30, 60, 200)},
};

inline wxBitmap blocks_bitmap(int width = 1600, int height = 900) {
    wxBitmap bitmap(width, height, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const ColourBlock& block : BOARD_BLOCKS) {
        dc.SetBrush(wxBrush(block.colour));
        dc.DrawRectangle(block.rect);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The count of pixels where two pictures of one size differ in colour.
inline int differing_pixels(const wxImage& a, const wxImage& b) {
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                     a.GetBlue(x, y) != b.GetBlue(x, y);
        }
    }
    return count;
}

// Within the few steps a JPEG may move a flat colour.
inline bool near_colour(const wxImage& image, wxPoint at, const wxColour& colour, int tolerance) {
    auto near = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    return near(image.GetRed(at.x, at.y), colour.Red()) &&
           near(image.GetGreen(at.x, at.y), colour.Green()) &&
           near(image.GetBlue(at.x, at.y), colour.Blue());
}

// The toolkit's own JPEG encoding of the bitmap at this quality, as bytes; empty on failure.
inline std::string jpeg_encoding(const wxBitmap& bitmap, int quality) {
    wxImage image = bitmap.ConvertToImage();
    image.SetOption(wxIMAGE_OPTION_QUALITY, quality);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_JPEG)) {
        return {};
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace lumora::testing
