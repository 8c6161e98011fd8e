#pragma once
// What a command changed in the open lesson, as the undo history and the dirty tracker need to
// know it: the boards whose content (components, name, notes) it may have changed, or the
// whole lesson when that is not known. Boards the command added, removed or moved need no
// naming: the history finds them by identity.
#include <vector>

#include "components/components.h"

namespace lumora {

struct LessonChange {
    // Anything may have changed; the history compares the whole lesson.
    static LessonChange whole_lesson() { return LessonChange{true, {}}; }
    // Only these boards' content may have changed.
    static LessonChange of_boards(std::vector<BoardPtr> boards) {
        return LessonChange{false, std::move(boards)};
    }

    bool whole = false;
    std::vector<BoardPtr> boards;
};

}  // namespace lumora
