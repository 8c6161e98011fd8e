#pragma once
// Finds the boards of a lesson by any words on them: title, teacher notes, component texts.
#include <cstdint>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

// One board found; fixed once made.
struct SearchHit {
    const std::int64_t board_index;  // counted from 0
    const std::string board_name;
    const std::string context;  // where on the board the words were found

    // "Board 2: Fractions — teacher notes"
    std::string label() const;
};

// At most one hit per board, in board order; caseless by full Unicode case folding. A query of
// white space only finds nothing.
std::vector<SearchHit> search_lesson(const Lesson& lesson, const std::string& query);

}  // namespace lumora
