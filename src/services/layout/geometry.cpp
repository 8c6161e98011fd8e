/*
 * Changes a component's box in place and puts the result into words. Each step adjusts the fields
 * first, then runs normalise to bring the box back within the board, and only then compares with
 * the values saved at the start. The message is therefore built from the final box, not from the
 * one requested.
 */
#include "services/layout/geometry.h"

#include <algorithm>
#include <string>

#include "core/pymath.h"
#include "core/pytext.h"

namespace lumora {

namespace {

// A box placed against an edge keeps this margin: it starts at 0.02 or ends at 0.98.
constexpr double EDGE_MARGIN = 0.02;
constexpr double FAR_EDGE = 0.98;
// Equals FAR_EDGE minus EDGE_MARGIN, so a box of this width starting at the near margin ends
// exactly at the far one.
constexpr double FULL_WIDTH = 0.96;
constexpr double LOW_THIRD = 0.34;
constexpr double HIGH_THIRD = 0.66;

std::string percent(double v) { return std::to_string(detail::board_percent(v)); }

}  // namespace

namespace detail {

int board_third(double fraction) {
    return fraction < LOW_THIRD ? 0 : fraction > HIGH_THIRD ? 2 : 1;
}

// For example, 0.125 gives 12.5 and becomes 12, while 0.375 gives 37.5 and becomes 38.
std::int64_t board_percent(double fraction) { return round_half_even(fraction * 100.0); }

}  // namespace detail

// The size is settled first, so the position clamp pushes an oversized box back rather than
// shrinking it; the lower bound wins when 1 - size is negative.
void normalise(BoardComponent& component) {
    component.width = clamp_value(component.width, MIN_SIZE, 1.0);
    component.height = clamp_value(component.height, MIN_SIZE, 1.0);
    component.x = clamp_value(component.x, 0.0, std::max(0.0, 1.0 - component.width));
    component.y = clamp_value(component.y, 0.0, std::max(0.0, 1.0 - component.height));
}

GeometryChange move(BoardComponent& component, double dx, double dy) {
    const double x = component.x;
    const double y = component.y;
    component.x += dx;
    component.y += dy;
    normalise(component);
    // Compared after the clamp, so a push against an edge counts as no change: x 0.5 with width
    // 0.5 and dx 0.01 comes back to 0.5.
    const bool changed = component.x != x || component.y != y;
    return {changed, describe_geometry(component)};
}

GeometryChange resize(BoardComponent& component, double dw, double dh) {
    const double width = component.width;
    const double height = component.height;
    const double x = component.x;
    const double y = component.y;
    component.width += dw;
    component.height += dh;
    normalise(component);
    // Position is compared too, because growth past an edge shifts the box: x 0.5 and width 0.5
    // with dw 0.25 end as width 0.75 at x 0.25.
    const bool changed = component.width != width || component.height != height ||
                         component.x != x || component.y != y;
    return {changed, describe_geometry(component)};
}

GeometryChange place(BoardComponent& component, std::string_view position) {
    // The position words are ASCII, so ASCII lower-casing finds exactly what a full Unicode
    // lower-casing would.
    const std::string where = text::ascii_lower(position);
    // Matches substrings, not whole words, so "topleft" sets both axes.
    const auto has = [&](std::string_view word) { return where.find(word) != std::string::npos; };
    const double x = component.x;
    const double y = component.y;
    // Left is tested before right, and top before bottom, so the first wins when a text holds
    // both.
    if (has("left")) {
        component.x = EDGE_MARGIN;
    } else if (has("right")) {
        component.x = FAR_EDGE - component.width;
    } else {
        component.x = (1.0 - component.width) / 2;
    }
    if (has("top")) {
        component.y = EDGE_MARGIN;
    } else if (has("bottom")) {
        component.y = FAR_EDGE - component.height;
    } else {
        component.y = (1.0 - component.height) / 2;
    }
    // A box wider than 0.98 placed right gets a negative x, which this brings back to 0.
    normalise(component);
    const bool changed = component.x != x || component.y != y;
    return {changed, describe_geometry(component)};
}

GeometryChange set_full_width(BoardComponent& component) {
    const double x = component.x;
    const double width = component.width;
    component.x = EDGE_MARGIN;
    component.width = FULL_WIDTH;
    normalise(component);
    const bool changed = component.x != x || component.width != width;
    return {changed, describe_geometry(component)};
}

std::string semantic_position(const BoardComponent& component) {
    const double cx = component.x + component.width / 2;
    const double cy = component.y + component.height / 2;
    // Indexed by the result of board_third, so the order of both arrays must stay 0, 1, 2.
    static constexpr const char* HORIZONTAL[] = {"left", "centre", "right"};
    static constexpr const char* VERTICAL[] = {"top", "middle", "bottom"};
    const int column = detail::board_third(cx);
    const int row = detail::board_third(cy);
    if (column == 1 && row == 1) {
        return "centre";
    }
    return std::string(VERTICAL[row]) + " " + HORIZONTAL[column];
}

// Each figure is rounded on its own, so they need not add up: left 0.375 and width 0.375 are both
// spoken as 38, though the right edge is at 75 percent.
std::string describe_geometry(const BoardComponent& component) {
    return semantic_position(component) + "; left " + percent(component.x) + " percent, top " +
           percent(component.y) + " percent; width " + percent(component.width) +
           " percent, height " + percent(component.height) + " percent";
}

}  // namespace lumora
