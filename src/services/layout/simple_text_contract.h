#pragma once
// The short, non-wrapping texts of the classroom components (clock, date, progress caption,
// scoreboard halves, random picker): what the pupil view draws and the visibility check
// measures, in the plain font at the given size.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>

#include "components/components.h"
#include "services/layout/measure.h"

namespace lumora {

// A non-wrapping text starts this far from the left and top of its box.
inline constexpr int SIMPLE_TEXT_INSET = 8;
// Extra space between its lines, beyond the measured height of "Ag".
inline constexpr int SIMPLE_TEXT_LINE_GAP = 4;

// One text to draw; cannot be changed once made.
class SimpleTextSpec {
public:
    SimpleTextSpec(std::string text, std::int64_t font_size, const wxRect& rect, bool bold = false,
                   std::string label = "Text", int divider_margin = 0)
        : text_(std::move(text)),
          font_size_(font_size),
          rect_(rect),
          bold_(bold),
          label_(std::move(label)),
          divider_margin_(divider_margin) {}

    // A line feed separates lines, each drawn on a line of its own.
    const std::string& text() const { return text_; }
    std::int64_t font_size() const { return font_size_; }
    const wxRect& rect() const { return rect_; }
    bool bold() const { return bold_; }
    // How the visibility sentences name the text.
    const std::string& label() const { return label_; }
    // Pixels kept free of text before the box's right edge where it meets the box of another
    // text (the left half of a scoreboard), so a cut text never runs into its neighbour.
    int divider_margin() const { return divider_margin_; }
    // The area the text is drawn in and cut at: the box less the divider margin.
    wxRect text_area() const {
        return {rect_.x, rect_.y, std::max(0, rect_.width - divider_margin_), rect_.height};
    }

    bool operator==(const SimpleTextSpec&) const = default;

private:
    std::string text_;
    std::int64_t font_size_;
    wxRect rect_;
    bool bold_;
    std::string label_;
    int divider_margin_;
};

// The texts of a component in its pixel rectangle: one for a clock, date, progress bar or
// random picker, two for a scoreboard (left half first), none for any other kind. A clock
// shows now, or the current local time when now is absent; its AM/PM designator is English
// whatever the locale.
std::vector<SimpleTextSpec> simple_text_specs(const BoardComponent& component, const wxRect& rect,
                                              std::optional<std::tm> now = std::nullopt);

// ---- The digital timer's text ----

// Minutes, ":" and two-digit seconds of the time left rounded half to even.
std::string digital_timer_text(double remaining);
// The point size the text's length asks for in the rectangle: 48% of its height, 1.45 × its
// width per character, 14 to 120.
int digital_point_size(const wxRect& rect, std::size_t characters);
// The size the digital timer draws its text at: that size, made smaller until the bold text
// measured in it fits the rectangle (the figures above take a point for a pixel, and a point
// is drawn larger), never below 14. Leaves the font of that size selected.
int digital_timer_point_size(TextMeasurer& measurer, const wxRect& rect, const std::string& text);

}  // namespace lumora
