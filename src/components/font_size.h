#pragma once
// The whole-component font size, for the kinds that have one (text, table, question, list,
// date, reveal); the others draw at sizes worked out from their box.
#include <cstdint>

#include "components/models.h"

namespace lumora {

// The kind's font_size field, or null when the kind has none.
std::int64_t* font_size_field(BoardComponent& component);
const std::int64_t* font_size_field(const BoardComponent& component);

}  // namespace lumora
