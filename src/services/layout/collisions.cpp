#include "services/layout/collisions.h"

#include <algorithm>
#include <cmath>

#include "components/visit.h"
#include "services/layout/geometry.h"

namespace lumora {

namespace {

// Keeps the separation finite for boxes of no size.
constexpr double MIN_MEAN_SIZE = 0.001;

// A box's edges in board fractions, as given (nothing normalised).
struct Box {
    explicit Box(const BoardComponent& c)
        : left(c.x), top(c.y), right(c.x + c.width), bottom(c.y + c.height) {}
    double left, top, right, bottom;
};

// The rectangle two boxes have in common; empty unless both sides are above 0.
struct Shared {
    double left, top, right, bottom;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool overlaps() const { return width() > 0.0 && height() > 0.0; }
    Collision record(const BoardComponent& a, const BoardComponent& b) const {
        return Collision(a.id, b.id, width(), height(), left, top, right, bottom);
    }
};

Shared shared(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Whole percent of the board, never 0: a reported overlap is never spoken as nothing.
std::string depth_figure(double fraction) {
    return std::to_string(std::max<std::int64_t>(1, detail::board_percent(fraction)));
}

std::string one_over_the_other(const BoardComponent& a, const BoardComponent& b,
                               const Collision& hit, double acy, double bcy) {
    const bool a_upper = acy <= bcy;
    const BoardComponent& upper = a_upper ? a : b;
    const BoardComponent& lower = a_upper ? b : a;
    const double span_centre = (hit.left() + hit.right()) / 2;
    static constexpr const char* REGIONS[] = {"left side", "centre", "right side"};
    const char* region = REGIONS[detail::board_third(span_centre)];
    const std::string covered =
        (is_kind<TableComponent>(lower) ? "top row area of " : "top of ") + lower.label();
    return "Bottom of " + upper.label() + " overlaps " + covered + " by about " +
           depth_figure(hit.overlap_height()) + " percent of the board height, across the " +
           region + ". Move " + lower.label() + " down or " + upper.label() + " up.";
}

std::string side_by_side(const BoardComponent& a, const BoardComponent& b, const Collision& hit,
                         double acx, double bcx) {
    const bool a_left = acx <= bcx;
    const BoardComponent& left = a_left ? a : b;
    const BoardComponent& right = a_left ? b : a;
    const double span_centre = (hit.top() + hit.bottom()) / 2;
    static constexpr const char* REGIONS[] = {"top", "middle", "bottom"};
    const char* region = REGIONS[detail::board_third(span_centre)];
    return "Right side of " + left.label() + " overlaps left side of " + right.label() +
           " by about " + depth_figure(hit.overlap_width()) +
           " percent of the board width, around the " + region + ". Move " + right.label() +
           " right or " + left.label() + " left.";
}

}  // namespace

std::optional<Collision> overlap(const BoardComponent& a, const BoardComponent& b) {
    const Shared s = shared(Box(a), Box(b));
    if (!s.overlaps()) {
        return std::nullopt;
    }
    return s.record(a, b);
}

std::vector<Collision> collisions(const Board& board, double minimum_area) {
    const auto& list = board.components;
    // Boxes read once: every pair is tested, so this is the inner loop of the visibility check.
    std::vector<Box> boxes;
    boxes.reserve(list.size());
    for (const auto& c : list) {
        boxes.emplace_back(*c);
    }
    const auto kept = [&](std::size_t i, std::size_t j, Shared& s) {
        s = shared(boxes[i], boxes[j]);
        return s.overlaps() && s.width() * s.height() >= minimum_area;
    };
    // Counted first so the records are built once in place, not moved as the list grows.
    std::size_t count = 0;
    Shared s{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            count += kept(i, j, s) ? 1 : 0;
        }
    }
    std::vector<Collision> found;
    found.reserve(count);
    for (std::size_t i = 0; i < boxes.size() && found.size() < count; ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (kept(i, j, s)) {
                found.push_back(s.record(*list[i], *list[j]));
            }
        }
    }
    return found;
}

std::string describe_collision(const BoardComponent& a, const BoardComponent& b,
                               const Collision& hit) {
    const double acx = a.x + a.width / 2;
    const double acy = a.y + a.height / 2;
    const double bcx = b.x + b.width / 2;
    const double bcy = b.y + b.height / 2;
    // Distance between the centres along each axis, in the mean size of the two boxes.
    const double vertical =
        std::abs(acy - bcy) / std::max(MIN_MEAN_SIZE, (a.height + b.height) / 2);
    const double horizontal =
        std::abs(acx - bcx) / std::max(MIN_MEAN_SIZE, (a.width + b.width) / 2);
    if (vertical >= horizontal) {
        return one_over_the_other(a, b, hit, acy, bcy);
    }
    return side_by_side(a, b, hit, acx, bcx);
}

}  // namespace lumora
