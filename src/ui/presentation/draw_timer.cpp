// Countdown timers: the choice of style, the fraction left, and the bar, disc and digital faces.
// None is clipped to its box: their least sizes can reach past a very small one.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "core/pymath.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

const wxColour BAR_FILL(70, 140, 220);
const wxColour SECTOR(90, 180, 120);

}  // namespace

// A duration of zero or less gives 0, which keeps the division from ever meeting a zero divisor.
// Otherwise the fraction is held between 0 and 1: 75 seconds left of 300 give 0.25, a negative
// remainder gives 0, and more time left than the duration gives 1, so the faces never overfill.
double timer_ratio(std::int64_t duration_seconds, double remaining) {
    if (duration_seconds <= 0) {
        return 0.0;
    }
    return std::max(0.0, std::min(1.0, remaining / static_cast<double>(duration_seconds)));
}

// Reads the clock itself, so two calls can differ; draw_timer takes one reading and passes it down
// instead.
double timer_ratio(const TimerComponent& c) {
    return timer_ratio(c.duration_seconds, c.current_remaining());
}

// In a box 200 by 90 the margin is max(8, 9) = 9, so the bar starts 9 in and 30 down and measures
// 182 by 30. At ratio 0.5 the fill is (182 - 4) * 0.5 = 89 wide.
TimerBar timer_bar(const wxRect& rect, double ratio) {
    const std::int64_t w = rect.width;
    const std::int64_t h = rect.height;
    const int pad = static_cast<int>(std::max<std::int64_t>(8, floor_div(std::min(w, h), 10)));
    const wxRect bar(rect.x + pad, static_cast<int>(rect.y + floor_div(h, 3)),
                     std::max(10, rect.width - 2 * pad),
                     static_cast<int>(std::max<std::int64_t>(22, floor_div(h, 3))));
    const int fill_width = trunc_px(std::max(0, bar.width - 4) * ratio);
    // No fill is reported as absent rather than as an empty rectangle, and both timer_face and
    // draw_bar_timer test for that.
    if (fill_width <= 0) {
        return {bar, std::nullopt};
    }
    // The fill starts 2 pixels inside the bar on each axis, which is why 4 is taken from the width
    // and height above.
    return {bar, wxRect(bar.x + 2, bar.y + 2, fill_width, std::max(1, bar.height - 4))};
}

// A box 200 by 120 has a margin of 10 and a circle of 100, placed 50 across and 10 down. The
// sector's radius is 100 / 2 - 3 = 47, which leaves a white rim between it and the outline.
TimerDisc timer_disc(const wxRect& rect) {
    const std::int64_t shorter = std::min(rect.width, rect.height);
    const std::int64_t pad = std::max<std::int64_t>(8, floor_div(shorter, 12));
    const int size = static_cast<int>(std::max<std::int64_t>(10, shorter - 2 * pad));
    const wxRect circle(static_cast<int>(rect.x + floor_div(std::int64_t{rect.width} - size, 2)),
                        static_cast<int>(rect.y + floor_div(std::int64_t{rect.height} - size, 2)),
                        size, size);
    return {circle, circle.x + circle.width / 2.0, circle.y + circle.height / 2.0,
            std::max(1.0, circle.width / 2.0 - 3)};
}

namespace {

// The length of the sector's rim in whole pixels.
double rim_pixels(const TimerDisc& disc) {
    // Never below 1, because timer_sector_sweep divides by it. A radius of 47 gives 295.3, rounded
    // up to 296.
    return std::max(1.0, std::ceil(2 * std::numbers::pi * disc.radius));
}

std::string point_text(const wxPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + " ";
}

}  // namespace

// Rounding up keeps at least one pixel of sector while any time is left; only a ratio of 0 gives
// none. With a rim of 296, a ratio of 0.25 gives 74.
int timer_sector_pixels(const TimerDisc& disc, double ratio) {
    return static_cast<int>(std::ceil(rim_pixels(disc) * std::max(0.0, std::min(1.0, ratio))));
}

// The angle comes from the whole pixel count, not from the ratio, so ratios with the same count
// draw the same sector: 74 of 296 is a quarter turn.
double timer_sector_sweep(const TimerDisc& disc, int pixels) {
    return 2 * std::numbers::pi * std::min(1.0, pixels / rim_pixels(disc));
}

// Sums up in a string what the clock changes in the picture, using the same figures as the drawing
// methods. Anything new that moves with time must enter here too, or two different pictures would
// give equal strings. The box itself is not in the string, so strings compare only for the same
// box.
std::string timer_face(const TimerComponent& c, const wxRect& rect, double remaining) {
    const double ratio = timer_ratio(c.duration_seconds, remaining);
    switch (c.visual_style) {
        case TimerComponent::VisualStyle::bar: {
            const auto fill = timer_bar(rect, ratio).fill;
            return "bar " + (fill ? std::to_string(fill->width) : std::string("empty"));
        }
        case TimerComponent::VisualStyle::circle:
            return "circle " + std::to_string(timer_sector_pixels(timer_disc(rect), ratio));
        case TimerComponent::VisualStyle::digital:
            return "digital " + digital_timer_text(remaining);
        // Any other style counts as sand, as it does in draw_timer.
        default: {
            const Hourglass g = hourglass(rect, ratio, c.running && remaining > 0);
            std::string face = "sand ";
            for (const auto* points : {&g.upper_sand, &g.pile}) {
                // A heap of no height covers nothing, however wide.
                if ((*points)[0].y == (*points)[2].y) {
                    face += "none ";
                    continue;
                }
                for (const wxPoint& p : *points) {
                    face += point_text(p);
                }
            }
            if (g.stream) {
                face += point_text(g.stream->first) + point_text(g.stream->second);
            }
            return face;
        }
    }
}

// Centres the text, but never starts it left of or above the box: text 121 wide in a box of 200
// starts 39 in, while text wider than the box starts at its left edge and runs over on the right.
wxPoint digital_text_position(const wxRect& rect, const wxSize& text) {
    const std::int64_t dx = floor_div(std::int64_t{rect.width} - text.GetWidth(), 2);
    const std::int64_t dy = floor_div(std::int64_t{rect.height} - text.GetHeight(), 2);
    return {static_cast<int>(rect.x + std::max<std::int64_t>(0, dx)),
            static_cast<int>(rect.y + std::max<std::int64_t>(0, dy))};
}

void BoardCanvas::draw_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect) {
    // One reading of the clock for the face drawn and the face remembered as drawn; a face
    // drawn only in part is not remembered, so the next tick draws it whole.
    const double remaining = c.current_remaining();
    if (&dc == &buffer_dc_ && drawing_whole_) {
        drawn_face_[&c] = timer_face(c, rect, remaining);
    }
    // The cases must pair with those of timer_face, otherwise the remembered face would describe
    // another style than the one drawn.
    switch (c.visual_style) {
        case TimerComponent::VisualStyle::bar:
            draw_bar_timer(dc, c, rect, remaining);
            break;
        case TimerComponent::VisualStyle::circle:
            draw_circle_timer(dc, c, rect, remaining);
            break;
        case TimerComponent::VisualStyle::digital:
            draw_digital_timer(dc, rect, remaining);
            break;
        default:
            draw_sand_timer(dc, c, rect, remaining);
            break;
    }
}

void BoardCanvas::draw_bar_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect,
                                 double remaining) {
    const TimerBar figures = timer_bar(rect, timer_ratio(c.duration_seconds, remaining));
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(figures.bar);
    if (figures.fill) {
        // A visible pen would widen the fill beyond the width that timer_face reports.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(BAR_FILL));
        dc.DrawRectangle(*figures.fill);
    }
}

void BoardCanvas::draw_circle_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect,
                                    double remaining) {
    const TimerDisc disc = timer_disc(rect);
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawEllipse(disc.circle);
    const int pixels = timer_sector_pixels(disc, timer_ratio(c.duration_seconds, remaining));
    if (pixels <= 0) {
        return;
    }
    // The context is released when the method returns, before the caller draws on the dc again. If
    // none can be made, the outlined white disc stands without its sector.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc) {
        return;
    }
    // The graphics context does not share the context's clipping: inside an area being
    // redrawn the sector keeps to it too.
    if (clip_) {
        gc->Clip(clip_->x, clip_->y, clip_->width, clip_->height);
    }
    // Angles start at three o'clock, so minus a quarter turn is the top. With 74 of 296 pixels the
    // sector runs clockwise from there to three o'clock, and its end moves back towards the top as
    // time runs out.
    const double start = -std::numbers::pi / 2;
    const double end = start + timer_sector_sweep(disc, pixels);
    wxGraphicsPath path = gc->CreatePath();
    path.MoveToPoint(disc.cx, disc.cy);
    path.AddLineToPoint(disc.cx, disc.cy - disc.radius);
    path.AddArc(disc.cx, disc.cy, disc.radius, start, end, true);
    path.CloseSubpath();
    gc->SetBrush(wxBrush(SECTOR));
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->FillPath(path);
}

void BoardCanvas::draw_digital_timer(wxDC& dc, const wxRect& rect, double remaining) {
    const std::string text = digital_timer_text(remaining);
    const DcMeasurer::FaceTexts face(measurer_);
    // The font must be set before the text is measured, since the extent, and with it the
    // centring, depends on it.
    measurer_.use_font(plain_font(digital_timer_point_size(measurer_, rect, text), true));
    const wxSize size = measurer_.text_extent(wxString::FromUTF8(text));
    dc.SetTextForeground(*wxBLACK);
    const wxPoint at = digital_text_position(rect, size);
    text_painter_.draw_face(dc, text, at.x, at.y);
}

}  // namespace lumora
