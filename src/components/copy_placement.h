#pragma once
// Where a copy of a component lands: a pasted, duplicated or inserted preset component sits
// 0.02 right of and below its source, as far as the board allows.
#include "components/models.h"

namespace lumora {

inline constexpr double COPY_OFFSET = 0.02;

// Moves the copy by COPY_OFFSET right and down, held so that its box stays on the board:
// x = min(max(0, x + 0.02), max(0, 1 - width)), y likewise with the height. Size unchanged.
void place_copy(BoardComponent& copy);

}  // namespace lumora
