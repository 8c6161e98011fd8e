#pragma once
// Lining up, sizing alike and spacing evenly a selection of components on one board. The
// components are changed in place and then normalised; the list itself is never reordered.
// A refused request throws ValueError with the sentence to announce, before anything changes.
#include <span>
#include <string_view>

#include "components/models.h"

namespace lumora {

// edge, in any case: "left", "centre"/"center", "right" (horizontal), "top", "middle"/
// "vertical-centre"/"vertical-center", "bottom" (vertical). The centre modes use the mean of
// the centres; the others the outermost edge of the selection. Needs 2 components.
void align(std::span<const ComponentPtr> components, std::string_view edge);

// dimension: "width", "height" or "both"; the first component is the reference and is left
// alone. Needs 2 components.
void same_size(std::span<const ComponentPtr> components, std::string_view dimension);

// axis: exactly "horizontal" or "vertical". The outermost two stay; the others are spaced with
// equal gaps (negative when they do not fit). Needs 3 components.
void distribute(std::span<const ComponentPtr> components, std::string_view axis);

}  // namespace lumora
