#pragma once
// The figures of the board drawings, worked out apart from any drawing context: what each
// drawing operation of the canvas draws, in device pixels of the surface being drawn.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "components/components.h"
#include "services/layout/simple_text_contract.h"

namespace lumora {

// ---- Board ----

// The drawing surfaces of the toolkit (cairo image surfaces on GTK) take no side longer than
// this; a larger bitmap reports itself usable and then fails when drawn on, or draws nothing.
constexpr int MAX_SURFACE_SIDE = 32767;

// A list's text: one line per item, "1. " or "• " before each, joined by line feeds.
std::string list_text(const ListComponent& list);

// ---- Traffic light and progress ----

struct Lamp {
    wxPoint centre;
    int radius;
    wxColour colour;  // at the centre
    // The lit lamp wears a white ring this wide inside its edge, so it is told from the grey
    // unlit lamps by more than its colour (red is as light as the grey); 0 for an unlit lamp.
    int ring = 0;
};

// Red, amber and green from the top; the lamp of the state lit and ringed, the others grey.
std::array<Lamp, 3> traffic_light_lamps(const wxRect& rect, TrafficLightState state);

struct ProgressBar {
    wxRect bar;
    wxRect fill;
};

// The track below a label of the measured height, and its fill for the value in percent.
ProgressBar progress_bar(const wxRect& rect, int label_text_height, std::int64_t value);

// ---- Image ----

// The picture in the file at path, or none when the file is no regular file within
// MAX_IMAGE_BYTES or decode_picture refuses its bytes. It touches no canvas, so a worker may
// run it.
std::optional<wxImage> load_picture(const std::string& path);

class BoardCanvas;
// The canvas is going: pictures still being prepared for it no longer tell it they are ready.
void forget_canvas_for_pictures(const BoardCanvas* canvas);

// The size of the scaled image in the rectangle, by fit mode.
wxSize image_scaled_size(const wxSize& image, const wxRect& rect, ImageComponent::FitMode mode);
// Where the scaled image goes: centred, the odd pixel of a free band to the right or bottom,
// the odd pixel of an excess cut on the left or top.
wxPoint image_position(const wxRect& rect, const wxSize& scaled);

// ---- Timers ----

// The fraction of the countdown left, 0 to 1; 0 when the duration is 0 or less.
double timer_ratio(const TimerComponent& c);
double timer_ratio(std::int64_t duration_seconds, double remaining);

struct TimerBar {
    wxRect bar;
    std::optional<wxRect> fill;  // none when nothing is left to fill
};
TimerBar timer_bar(const wxRect& rect, double ratio);

struct TimerDisc {
    wxRect circle;
    double cx;
    double cy;
    double radius;  // of the sector, inside the rim
};
TimerDisc timer_disc(const wxRect& rect);
// How far the sector for the fraction left reaches along the rim, in whole pixels: at least one
// while any time is left. The disc's picture changes only when its edge moves by a pixel.
int timer_sector_pixels(const TimerDisc& disc, double ratio);
// The angle a sector of that many rim pixels sweeps.
double timer_sector_sweep(const TimerDisc& disc, int pixels);

// What a timer's face shows with that many seconds left, as text: two faces of the same text
// are drawn with the same pixels, so a tick repaints a timer only when its text changes.
std::string timer_face(const TimerComponent& c, const wxRect& rect, double remaining);

// The digital timer's text and its sizes are in simple_text_contract.h, shared with the
// visibility check.
// The text's top-left corner: centred, never left of or above the rectangle.
wxPoint digital_text_position(const wxRect& rect, const wxSize& text);

struct Hourglass {
    wxRect glass;
    int cx;
    int top_y;
    int neck_y;
    int bot_y;
    int pen_width;
    std::array<wxPoint, 3> upper_sand;
    std::array<wxPoint, 3> pile;
    std::optional<std::pair<wxPoint, wxPoint>> stream;
};
// The glass and its sand for the fraction left; the stream only when sand is falling.
Hourglass hourglass(const wxRect& rect, double ratio, bool falling);

}  // namespace lumora
