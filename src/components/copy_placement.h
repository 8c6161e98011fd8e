#pragma once
// How a component is copied onto a board: rebuilt from its dictionary form, so the copy shares
// no list with its source, then given its own id and set a little below and right of the
// source, still on the board. Paste, duplicate and inserted presets all place copies so.
#include <string_view>

#include "components/models.h"
#include "core/fields.h"

namespace lumora {

// How far a copy lands right of and below its source, as a board fraction.
inline constexpr double COPY_OFFSET = 0.02;

// The component the dictionary form describes, built on a scratch board of that name; null
// when the form is of no known kind. The form is read, never shared.
ComponentPtr rebuild_component(const Fields& form, std::string_view scratch_board_name);

// A fresh id, and the box moved COPY_OFFSET right and down, its size kept, pulled back so that
// it never starts left of or above the board and its right and bottom edges stay on it.
void place_as_copy(BoardComponent& component);

}  // namespace lumora
