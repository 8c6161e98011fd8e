// The two graphic classroom components: a traffic light and a labelled progress bar.
#include <algorithm>

#include <wx/brush.h>
#include <wx/pen.h>

#include "core/pymath.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

const wxColour HOUSING(45, 45, 45);
const wxColour UNLIT(105, 105, 105);
const wxColour TRACK(235, 235, 235);
const wxColour PROGRESS_FILL(80, 150, 230);
constexpr int HOUSING_CORNER = 12;

struct LampColour {
    TrafficLightState state;
    wxColour colour;
};
// The order is the order on the housing, top to bottom: traffic_light_lamps uses the index for the
// height as well as the colour, so the table must keep three rows.
const LampColour LAMP_COLOURS[] = {
    {TrafficLightState::Red, wxColour(210, 40, 40)},
    {TrafficLightState::Amber, wxColour(230, 160, 20)},
    {TrafficLightState::Green, wxColour(45, 170, 70)},
};

}  // namespace

// In a box 120 by 320 the radius is min(30, 40) = 30 and the centres lie 64, 160 and 256 down.
// Centres are 0.3 of the height apart and a diameter is at most a quarter of it, so lamps stay
// apart unless the least radius of 8 takes over in a very low box.
std::array<Lamp, 3> traffic_light_lamps(const wxRect& rect, TrafficLightState state) {
    const std::int64_t w = rect.width;
    const std::int64_t h = rect.height;
    const int radius =
        static_cast<int>(std::max<std::int64_t>(8, std::min(floor_div(w, 4), floor_div(h, 8))));
    const int cx = static_cast<int>(rect.x + floor_div(w, 2));
    std::array<Lamp, 3> lamps{};
    for (int i = 0; i < 3; ++i) {
        const int cy = rect.y + trunc_px(static_cast<double>(h) * (0.2 + i * 0.3));
        const LampColour& lamp = LAMP_COLOURS[i];
        const bool lit = lamp.state == state;
        // Only the lit lamp has a ring, a quarter of the radius but at least 2: radius 30 gives 7.
        // A state that matches no row leaves all three unlit.
        lamps[static_cast<std::size_t>(i)] = {wxPoint(cx, cy), radius, lit ? lamp.colour : UNLIT,
                                              lit ? std::max(2, radius / 4) : 0};
    }
    return lamps;
}

// With a label 16 high in a box 212 by 80, the bar starts 28 down and is 200 by 44; a value of 35
// fills 70 pixels. The value is a percentage and is not clamped here, so it must lie between 0 and
// 100 for the fill to stay inside the bar.
ProgressBar progress_bar(const wxRect& rect, int label_text_height, std::int64_t value) {
    const int label_h = label_text_height + 8;
    const wxRect bar(rect.x + 6, rect.y + label_h + 4, std::max(1, rect.width - 12),
                     std::max(12, rect.height - label_h - 12));
    const int fill_width =
        trunc_px(static_cast<double>(bar.width) * static_cast<double>(value) / 100.0);
    return {bar, wxRect(bar.x, bar.y, fill_width, bar.height)};
}

void BoardCanvas::draw_traffic_light(wxDC& dc, const TrafficLightComponent& c, const wxRect& rect) {
    // The least radius can reach past a small box, so drawing is clipped to it until remove_clip
    // at the end.
    set_clip(dc, rect);
    dc.SetBrush(wxBrush(HOUSING));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRoundedRectangle(rect, HOUSING_CORNER);
    for (const Lamp& lamp : traffic_light_lamps(rect, c.state)) {
        if (lamp.ring > 0) {
            // The white disc goes first at full radius; the smaller coloured one on top leaves its
            // edge showing as the ring.
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawCircle(lamp.centre, lamp.radius);
        }
        dc.SetBrush(wxBrush(lamp.colour));
        dc.DrawCircle(lamp.centre, lamp.radius - lamp.ring);
    }
    remove_clip(dc);
}

void BoardCanvas::draw_progress(wxDC& dc, const ProgressComponent& c, const wxRect& rect) {
    set_clip(dc, rect);
    const auto specs = simple_text_specs(c, rect);
    const SimpleTextSpec& spec = specs.front();
    // Set before the label is measured, because the label's height decides where the bar begins.
    measurer_.use_font(plain_font(spec.font_size(), spec.bold()));
    dc.SetTextForeground(*wxBLACK);
    const wxString label = wxString::FromUTF8(spec.text());
    const ProgressBar figures =
        progress_bar(rect, measurer_.text_extent(label).GetHeight(), c.value);
    text_painter_.draw(dc, spec.text(), rect.x + 6, rect.y + 4);
    dc.SetBrush(wxBrush(TRACK));
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawRectangle(figures.bar);
    dc.SetBrush(wxBrush(PROGRESS_FILL));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // At a value of 0 only the empty track is drawn.
    if (figures.fill.width > 0) {
        dc.DrawRectangle(figures.fill);
    }
    remove_clip(dc);
}

}  // namespace lumora
