#pragma once
// The short, non-wrapping texts of the classroom components (clock, date, progress caption,
// scoreboard halves, random picker): what the pupil view draws and the visibility check
// measures, in the plain font at the given size.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>

#include "components/components.h"

namespace lumora {

// One text to draw; cannot be changed once made.
class SimpleTextSpec {
public:
    SimpleTextSpec(std::string text, std::int64_t font_size, const wxRect& rect, bool bold = false,
                   std::string label = "Text")
        : text_(std::move(text)),
          font_size_(font_size),
          rect_(rect),
          bold_(bold),
          label_(std::move(label)) {}

    // A line feed separates lines, each drawn on a line of its own.
    const std::string& text() const { return text_; }
    std::int64_t font_size() const { return font_size_; }
    const wxRect& rect() const { return rect_; }
    bool bold() const { return bold_; }
    // How the visibility sentences name the text.
    const std::string& label() const { return label_; }

    bool operator==(const SimpleTextSpec&) const = default;

private:
    std::string text_;
    std::int64_t font_size_;
    wxRect rect_;
    bool bold_;
    std::string label_;
};

// The texts of a component in its pixel rectangle: one for a clock, date, progress bar or
// random picker, two for a scoreboard (left half first), none for any other kind. A clock
// shows now, or the current local time when now is absent; its AM/PM designator is English
// whatever the locale.
std::vector<SimpleTextSpec> simple_text_specs(const BoardComponent& component, const wxRect& rect,
                                              std::optional<std::tm> now = std::nullopt);

}  // namespace lumora
