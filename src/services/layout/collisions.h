#pragma once
// Overlaps between the components of one board, in board fractions (so independent of the size
// the board is drawn at), and the sentence that tells the teacher how to part them.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/models.h"

namespace lumora {

// One overlap: the two ids (in stacking order within `collisions`) and the shared rectangle.
class Collision {
public:
    Collision(std::string first_id, std::string second_id, double overlap_width,
              double overlap_height, double left, double top, double right, double bottom)
        : first_id_(std::move(first_id)),
          second_id_(std::move(second_id)),
          overlap_width_(overlap_width),
          overlap_height_(overlap_height),
          left_(left),
          top_(top),
          right_(right),
          bottom_(bottom) {}

    const std::string& first_id() const { return first_id_; }
    const std::string& second_id() const { return second_id_; }
    double overlap_width() const { return overlap_width_; }
    double overlap_height() const { return overlap_height_; }
    double left() const { return left_; }
    double top() const { return top_; }
    double right() const { return right_; }
    double bottom() const { return bottom_; }
    // The share of the board's area the two boxes have in common.
    double overlap_area() const { return overlap_width_ * overlap_height_; }

    bool operator==(const Collision&) const = default;

private:
    std::string first_id_;
    std::string second_id_;
    double overlap_width_;
    double overlap_height_;
    double left_;
    double top_;
    double right_;
    double bottom_;
};

// The shared rectangle of the two boxes as given; none when they only touch or are apart.
std::optional<Collision> overlap(const BoardComponent& a, const BoardComponent& b);

// Every pair whose overlap area reaches minimum_area (inclusive), earlier component first,
// ordered by the earlier then the later one. The default, a quarter of one percent of the
// board, keeps pixel-sized contacts from becoming spoken warnings.
std::vector<Collision> collisions(const Board& board, double minimum_area = 0.0025);

// Which edge covers which, by about how much, where, and which way to move each.
std::string describe_collision(const BoardComponent& a, const BoardComponent& b,
                               const Collision& hit);

}  // namespace lumora
