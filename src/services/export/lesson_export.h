#pragma once
// The plain-text outline of a whole lesson: its name, then each board with its name, its
// teacher notes and one entry per component. Lines are joined with "\n"; the caller writes the
// platform's line ends.
#include <string>

#include "components/components.h"

namespace lumora {

// Reads the lesson only; labels are asked for now, so a date entry carries today's date.
std::string lesson_outline(const Lesson& lesson);

}  // namespace lumora
