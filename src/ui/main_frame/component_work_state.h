#pragma once
// What the teacher's work on the components of a board leaves behind between commands: the
// copied component, the step a nudge moves by and the table cell a context menu was opened on.
#include <cstdint>
#include <optional>
#include <utility>

#include "core/fields.h"

namespace lumora {

struct ComponentWorkState {
    std::optional<Fields> component_clipboard;  // the dictionary form of the copied component
    double nudge_step = 0.01;
    std::pair<std::int64_t, std::int64_t> context_table_cell{0, 0};  // (row, column)
};

}  // namespace lumora
