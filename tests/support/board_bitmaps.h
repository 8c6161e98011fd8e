#pragma once
// Bitmaps drawn the way the board renderer draws them (32 bits, a white board), with solid
// blocks of known colour so that a reader's decoded pixels can be compared.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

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

// Within the few steps a JPEG may move a flat colour.
inline bool near_colour(const wxImage& image, wxPoint at, const wxColour& colour, int tolerance) {
    auto near = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    return near(image.GetRed(at.x, at.y), colour.Red()) &&
           near(image.GetGreen(at.x, at.y), colour.Green()) &&
           near(image.GetBlue(at.x, at.y), colour.Blue());
}

}  // namespace lumora::testing
