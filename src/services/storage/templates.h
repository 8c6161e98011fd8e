#pragma once
// The built-in board templates: ready-made starting layouts for the usual phases of a lesson.
// Every call builds a wholly new board with new components and fresh ids.
#include <string>
#include <string_view>
#include <vector>

#include "components/models.h"

namespace lumora {

BoardPtr blank_board(const std::string& name = "Blank board");
BoardPtr starter_board();
BoardPtr independent_work_board();
BoardPtr discussion_board();
BoardPtr plenary_board();

struct BoardTemplate {
    std::string_view key;
    BoardPtr (*build)();
};

// Key to builder, in menu order; "blank" is listed but not offered by the menu.
extern const std::vector<BoardTemplate> TEMPLATES;

// The builder for a key, or nullptr when there is none.
const BoardTemplate* find_template(std::string_view key);

}  // namespace lumora
