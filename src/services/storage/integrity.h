#pragma once
// Structural checks of a lesson in memory: what could make the editor preview and the pupil
// view disagree, or what a lesson file must not carry. They never change the lesson and never
// stop at a problem; the caller decides what the findings mean.
#include <string>
#include <vector>

#include "components/components.h"

namespace lumora {

struct IntegrityIssue {
    std::string severity;  // "error" or "warning"
    std::string location;  // "lesson", or "board 2 (Board 2), component 3 (table)"
    std::string message;   // lower-case, no final full stop

    // "error: board 1 (Board 1), component 2 (timer): timer duration must be positive"
    std::string describe() const;

    bool operator==(const IntegrityIssue&) const = default;
};

// Every finding, in the order the checks meet them.
std::vector<IntegrityIssue> validate_lesson(const Lesson& lesson);

// One sentence summing the findings up for the teacher.
std::string integrity_summary(const Lesson& lesson);

}  // namespace lumora
