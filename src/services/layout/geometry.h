#pragma once
// Steps that change one component's box on its board, the rule that keeps every box on the
// board at a readable size, and the words in which a box is spoken. All values are board
// fractions.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "components/models.h"

namespace lumora {

// Smallest width and height a box keeps.
inline constexpr double MIN_SIZE = 0.05;
// Keyboard steps offered to callers.
inline constexpr double NUDGE = 0.01;
inline constexpr double RESIZE_STEP = 0.02;

// The outcome of one geometry step: whether a compared field moved, and the sentence that
// describes the box afterwards (given either way).
class GeometryChange {
public:
    GeometryChange(bool changed, std::string message)
        : changed_(changed), message_(std::move(message)) {}

    bool changed() const { return changed_; }
    const std::string& message() const { return message_; }

    bool operator==(const GeometryChange&) const = default;

private:
    bool changed_;
    std::string message_;
};

// Clamps the size into MIN_SIZE..1, then pushes the box back onto the board (never shrinks it).
void normalise(BoardComponent& component);

GeometryChange move(BoardComponent& component, double dx = 0.0, double dy = 0.0);
// Grows or shrinks from the top-left corner.
GeometryChange resize(BoardComponent& component, double dw = 0.0, double dh = 0.0);
// Any text: "left"/"right" and "top"/"bottom" anywhere in it choose the edge, else centred.
GeometryChange place(BoardComponent& component, std::string_view position);
GeometryChange set_full_width(BoardComponent& component);

// "top left" .. "bottom right", or "centre", from the box's centre.
std::string semantic_position(const BoardComponent& component);
// e.g. "top centre; left 5 percent, top 5 percent; width 90 percent, height 22 percent".
std::string describe_geometry(const BoardComponent& component);

namespace detail {

// The third of the board a fraction lies in, as spoken: 0 below 0.34, 2 above 0.66, otherwise 1
// (a value on a threshold belongs to the middle third).
int board_third(double fraction);

// A board fraction in whole percent, an exact half going to the even neighbour.
std::int64_t board_percent(double fraction);

}  // namespace detail

}  // namespace lumora
