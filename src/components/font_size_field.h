#pragma once
// The text size of the kinds that have one (text, table, question, list, date, reveal card).
#include <cstdint>

#include "components/models.h"

namespace lumora {

// The text sizes, in points, that the editors offer and the size keys step between. Auto-fit
// may leave a size outside them, which the editors then keep.
inline constexpr std::int64_t SMALLEST_TEXT_SIZE = 10;
inline constexpr std::int64_t LARGEST_TEXT_SIZE = 96;

// The component's own font_size field in points, or null for a kind without one. A text's
// styled runs keep their sizes of their own.
std::int64_t* font_size_field(BoardComponent& component);
const std::int64_t* font_size_field(const BoardComponent& component);

}  // namespace lumora
