// The board's text painter must put down exactly the pixels the toolkit's own text drawing
// does, in every font and colour the board uses, clipped or not, drawn once or many times.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include "ui/presentation/text_painter.h"

namespace lumora {
namespace {

struct PaintCase {
    const char* what;
    wxFont font;
    wxColour colour;
    bool clipped;
};

std::vector<PaintCase> cases() {
    return {
        {"plain", wxFont(wxFontInfo(18).Family(wxFONTFAMILY_SWISS)), *wxBLACK, false},
        {"bold", wxFont(wxFontInfo(30).Family(wxFONTFAMILY_SWISS).Bold()), *wxBLACK, false},
        {"italic", wxFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS).Italic()), wxColour(160, 0, 0),
         false},
        {"underlined", wxFont(wxFontInfo(16).Family(wxFONTFAMILY_SWISS).Underlined()),
         wxColour(0, 90, 200), false},
        {"struck through", wxFont(wxFontInfo(16).Family(wxFONTFAMILY_SWISS).Strikethrough()),
         *wxBLACK, false},
        {"clipped", wxFont(wxFontInfo(40).Family(wxFONTFAMILY_SWISS).Bold()), *wxBLACK, true},
    };
}

// Each text of the case drawn twice over at its place, by the toolkit or by the painter.
wxImage drawn(const PaintCase& c, TextPainter* painter) {
    wxBitmap bitmap(400, 200, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(c.font);
    dc.SetTextForeground(c.colour);
    if (c.clipped) {
        dc.SetClippingRegion(wxRect(30, 20, 150, 25));
    }
    const std::vector<std::string> texts = {"A", "g", "\u00e9", "Wy", "12:05", "\u2022 one"};
    for (int pass = 0; pass < 2; ++pass) {
        int x = 10;
        for (const std::string& text : texts) {
            if (painter) {
                painter->draw(dc, text, x, 20 + pass * 60);
            } else {
                dc.DrawText(wxString::FromUTF8(text), x, 20 + pass * 60);
            }
            x += 60;
        }
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

TEST(TextPainter, DrawsWhatTheToolkitDrawsInEveryFontColourAndClip) {
    TextPainter painter;  // one painter for all: its kept layouts must not leak between fonts
    for (const PaintCase& c : cases()) {
        const wxImage expected = drawn(c, nullptr);
        const wxImage painted = drawn(c, &painter);
        ASSERT_EQ(expected.GetSize(), painted.GetSize());
        const std::size_t bytes = static_cast<std::size_t>(expected.GetWidth()) *
                                  static_cast<std::size_t>(expected.GetHeight()) * 3;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.GetData()), bytes),
                  std::string(reinterpret_cast<const char*>(painted.GetData()), bytes))
            << c.what;
        bool inked = false;
        for (std::size_t k = 0; k < bytes && !inked; ++k) {
            inked = painted.GetData()[k] != 255;
        }
        EXPECT_TRUE(inked) << c.what;
    }
}

// An hour of a digital timer's texts, then another: the layouts kept stay bounded, and a text
// drawn again after all of them is still drawn as the toolkit draws it.
TEST(TextPainter, AnHourOfNewTextsKeepsABoundedNumberOfLayouts) {
    wxBitmap bitmap(200, 80, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(wxFontInfo(40).Family(wxFONTFAMILY_SWISS).Bold()));
    dc.SetTextForeground(*wxBLACK);
    TextPainter painter;
    auto an_hour = [&] {
        for (int second = 3600; second > 0; --second) {
            const std::string seconds = std::to_string(second % 60);
            painter.draw(dc, std::to_string(second / 60) + ":" +
                                 (seconds.size() < 2 ? "0" + seconds : seconds),
                         0, 0);
        }
    };
    an_hour();
    const std::size_t kept = painter.kept_layouts();
    EXPECT_LT(kept, std::size_t{3600});
    an_hour();
    EXPECT_EQ(painter.kept_layouts(), kept);

    dc.SelectObject(wxNullBitmap);
    auto drawn = [&](bool by_painter) {
        wxBitmap fresh(200, 80, 24);
        {
            wxMemoryDC on(fresh);
            on.SetBackground(*wxWHITE_BRUSH);
            on.Clear();
            on.SetFont(wxFont(wxFontInfo(40).Family(wxFONTFAMILY_SWISS).Bold()));
            on.SetTextForeground(*wxBLACK);
            if (by_painter) {
                painter.draw(on, "60:00", 10, 10);
            } else {
                on.DrawText("60:00", 10, 10);
            }
        }
        const wxImage image = fresh.ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()), 200 * 80 * 3);
    };
    EXPECT_EQ(drawn(true), drawn(false));
}

TEST(TextPainter, EmptyTextDrawsNothing) {
    wxBitmap bitmap(40, 40, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxFont(wxFontInfo(18)));
    TextPainter painter;
    painter.draw(dc, "", 5, 5);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    for (int k = 0; k < 40 * 40 * 3; ++k) {
        ASSERT_EQ(image.GetData()[k], 255);
    }
}

}  // namespace
}  // namespace lumora
