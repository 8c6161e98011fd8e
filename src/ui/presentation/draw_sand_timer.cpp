// The hourglass: the default timer face, and the face of any style the others do not name.
#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/pen.h>

#include "core/pymath.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

// Turns the time left into a share of sand, turns that share into points, and paints the points.
// hourglass() does the geometry without a device context; its ratio is the part of the sand still
// above the neck, 1 for a full top and 0 for a full pile. draw_sand_timer gets the ratio and the
// falling flag, then draws the glass first and the sand over it.
const wxColour SAND(205, 160, 60);
constexpr int STREAM_WIDTH = 3;

}  // namespace

Hourglass hourglass(const wxRect& rect, double ratio, bool falling) {
    const std::int64_t shorter = std::min(rect.width, rect.height);
    // A twelfth of the shorter side, but at least 8: a side of 240 gives 20, a side of 60 gives 8.
    const int pad = static_cast<int>(std::max<std::int64_t>(8, floor_div(shorter, 12)));
    const wxRect r(rect.x + pad, rect.y + pad, std::max(10, rect.width - 2 * pad),
                   std::max(10, rect.height - 2 * pad));
    Hourglass g{};
    g.glass = r;
    g.cx = static_cast<int>(r.x + floor_div(r.width, 2));
    g.top_y = r.y;
    g.bot_y = r.y + r.height;
    g.neck_y = static_cast<int>(r.y + floor_div(r.height, 2));
    g.pen_width =
        static_cast<int>(std::max<std::int64_t>(2, floor_div(std::min(r.width, r.height), 50)));

    const int top_half_h = g.neck_y - g.top_y;
    const int sand_top_y = g.neck_y - trunc_px(top_half_h * ratio);
    // Half-width shrinks in step with the sand's height, which keeps its edges on the sloping
    // walls. In a glass 200 wide and 300 high, ratio 0.5 gives sand 75 high and a half-width of
    // 50.
    const int half_width = trunc_px(static_cast<double>(g.neck_y - sand_top_y) /
                                    std::max(1, top_half_h) * (r.width / 2.0));
    g.upper_sand = {wxPoint(g.cx - half_width, sand_top_y), wxPoint(g.cx + half_width, sand_top_y),
                    wxPoint(g.cx, g.neck_y)};

    const double bottom_ratio = 1.0 - ratio;
    const int pile_h = trunc_px((g.bot_y - g.neck_y) * bottom_ratio);
    // The square root spreads the pile faster than it rises: with a quarter of the sand down, it
    // has half its full width. The test keeps a negative share out of sqrt.
    const int pile_half =
        bottom_ratio > 0 ? trunc_px(r.width / 2.0 * std::min(1.0, std::sqrt(bottom_ratio))) : 0;
    g.pile = {wxPoint(g.cx - pile_half, g.bot_y), wxPoint(g.cx + pile_half, g.bot_y),
              wxPoint(g.cx, g.bot_y - pile_h)};

    if (falling) {
        g.stream = std::pair(wxPoint(g.cx, g.neck_y),
                             wxPoint(g.cx, std::min(g.bot_y - 2, g.neck_y + std::max(6, pile_h))));
    }
    return g;
}

void BoardCanvas::draw_sand_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect,
                                  double remaining) {
    const double ratio = timer_ratio(c.duration_seconds, remaining);
    const bool falling = c.running && remaining > 0;
    const Hourglass g = hourglass(rect, ratio, falling);
    const wxRect& r = g.glass;
    const int left = r.x;
    const int right = r.x + r.width;
    const wxPoint neck(g.cx, g.neck_y);
    dc.SetPen(wxPen(*wxBLACK, g.pen_width));
    dc.DrawLine(left, g.top_y, right, g.top_y);
    dc.DrawLine(left, g.bot_y, right, g.bot_y);
    dc.DrawLine(wxPoint(left, g.top_y), neck);
    dc.DrawLine(wxPoint(right, g.top_y), neck);
    dc.DrawLine(neck, wxPoint(left, g.bot_y));
    dc.DrawLine(neck, wxPoint(right, g.bot_y));

    dc.SetBrush(wxBrush(SAND));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawPolygon(3, g.upper_sand.data());
    dc.DrawPolygon(3, g.pile.data());
    if (g.stream) {
        // The polygons used a transparent pen, which would leave this line invisible.
        dc.SetPen(wxPen(SAND, STREAM_WIDTH));
        dc.DrawLine(g.stream->first, g.stream->second);
    }
}

}  // namespace lumora
