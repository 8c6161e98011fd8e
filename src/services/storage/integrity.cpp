/*
 * Walks a lesson board by board and component by component, gathering findings in one list instead
 * of stopping at the first. Each component passes through the ID check, then geometry, then the
 * checks of its own kind. The ID check spans the whole lesson; the others look at one component
 * alone. The summary reruns the walk and turns its findings into a sentence.
 */
#include "services/storage/integrity.h"

#include <cmath>
#include <map>

#include "components/visit.h"
#include "core/pytext.h"

namespace lumora {

namespace {

// The right and bottom edges allow for rounding in stored fractions.
constexpr double EDGE = 1.000001;

std::string component_location(std::size_t board_number, const Board& board,
                               std::size_t component_number, const BoardComponent& c) {
    return "board " + std::to_string(board_number) + " (" + board.name + "), component " +
           std::to_string(component_number) + " (" + c.kind + ")";
}

// Good for one run: issues and first_use_ are never cleared, so a second run on the same lesson
// would report its IDs as duplicates.
class Checker {
public:
    std::vector<IntegrityIssue> issues;

    void run(const Lesson& lesson) {
        const auto count = static_cast<std::int64_t>(lesson.boards.size());
        // Returns early because with no boards every index is out of range, and the next check
        // would add a second error for the same cause.
        if (count == 0) {
            error("lesson", "lesson contains no boards");
            return;
        }
        if (lesson.current_index < 0 || lesson.current_index >= count) {
            error("lesson", "current board index is outside the board list");
        }
        for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
            const Board& board = *lesson.boards[b];
            for (std::size_t i = 0; i < board.components.size(); ++i) {
                const BoardComponent& c = *board.components[i];
                // Locations count from one: b = 0 and i = 2 give "board 1", "component 3".
                component(component_location(b + 1, board, i + 1, c), c);
            }
        }
    }

private:
    // One lesson-wide map: an id's first use, against which every later use is reported.
    std::map<std::string, std::string, std::less<>> first_use_;

    void error(const std::string& where, std::string message) {
        issues.push_back({"error", where, std::move(message)});
    }
    void warning(const std::string& where, std::string message) {
        issues.push_back({"warning", where, std::move(message)});
    }

    void component(const std::string& loc, const BoardComponent& c) {
        identity(loc, c);
        geometry(loc, c);
        // An exact parameter type beats the base-class one in overload resolution, so a kind with
        // its own lambda never lands in the empty one. A new kind falls there silently until it
        // gets a lambda.
        visit(c, overloaded{
            [&](const TableComponent& table) { table_shape(loc, table); },
            [&](const TextComponent& text) { text_spans(loc, text); },
            [&](const TimerComponent& timer) { timer_values(loc, timer); },
            // The other kinds have no values of their own to check.
            [](const BoardComponent&) {},
        });
    }

    void identity(const std::string& loc, const BoardComponent& c) {
        if (c.id.empty()) {
            // Stays out of the map, so two components without IDs are not called duplicates of
            // each other.
            error(loc, "component has no ID");
            return;
        }
        const auto [it, fresh] = first_use_.try_emplace(c.id, loc);
        if (!fresh) {
            error(loc, "duplicate component ID; first used at " + it->second);
        }
    }

    void geometry(const std::string& loc, const BoardComponent& c) {
        // The model holds geometry as numbers: text that spells a number was converted when the
        // component was built, anything else (no value, other text, lists) became NaN.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.width) ||
            !std::isfinite(c.height)) {
            error(loc, "geometry contains a non-finite value");
            // Comparisons with NaN are false, so the range checks below would let it through
            // unnoticed.
            return;
        }
        if (c.width <= 0 || c.height <= 0) {
            error(loc, "width and height must be greater than zero");
        }
        // Only the far edges have the allowance: x 0.7 with width 0.3000005 passes, width 0.31
        // warns, and so does any x below zero.
        if (c.x < 0 || c.y < 0 || c.x + c.width > EDGE || c.y + c.height > EDGE) {
            warning(loc, "component extends outside the board");
        }
    }

    void table_shape(const std::string& loc, const TableComponent& t) {
        if (t.rows.empty()) {
            error(loc, "table has no rows");
        } else {
            for (const auto& row : t.rows) {
                if (row.size() != t.rows.front().size()) {
                    error(loc, "table rows have inconsistent column counts");
                    // One finding per table: rows of 3, 3, 2 and 4 cells give a single error.
                    break;
                }
            }
        }
        // A table made up wholly of heading rows passes.
        if (t.heading_rows < 0 || t.heading_rows > t.row_count()) {
            error(loc, "heading row count is outside the table");
        }
    }

    void text_spans(const std::string& loc, const TextComponent& t) {
        const auto length = static_cast<std::int64_t>(text::length(t.text));
        for (std::size_t i = 0; i < t.spans.size(); ++i) {
            const TextStyleSpan& span = t.spans[i];
            // The end may equal the length, and a span may be empty: in a text of length 5, 0 to 5
            // and 3 to 3 pass, 4 to 6 and 3 to 2 do not.
            if (span.start < 0 || span.end < span.start || span.end > length) {
                error(loc, "rich-text span " + std::to_string(i + 1) + " lies outside the text");
            }
        }
    }

    void timer_values(const std::string& loc, const TimerComponent& t) {
        if (t.duration_seconds <= 0) {
            error(loc, "timer duration must be positive");
        }
        const double remaining = t.current_remaining();
        // Zero passes; NaN needs the finite test, as it is not below zero.
        if (!std::isfinite(remaining) || remaining < 0) {
            error(loc, "timer remaining time is invalid");
        }
    }
};

}  // namespace

std::string IntegrityIssue::describe() const { return severity + ": " + location + ": " + message; }

std::vector<IntegrityIssue> validate_lesson(const Lesson& lesson) {
    Checker checker;
    checker.run(lesson);
    // A member is not moved implicitly on return; without std::move the list would be copied.
    return std::move(checker.issues);
}

std::string integrity_summary(const Lesson& lesson) {
    const auto issues = validate_lesson(lesson);
    // Warnings alone also rule out the "passed" sentence.
    if (issues.empty()) {
        std::size_t components = 0;
        for (const auto& board : lesson.boards) {
            components += board->components.size();
        }
        return "Integrity check passed. " + std::to_string(lesson.boards.size()) + " boards and " +
               std::to_string(components) + " components checked.";
    }
    std::size_t errors = 0;
    for (const auto& issue : issues) {
        errors += issue.severity == "error" ? 1 : 0;
    }
    // Whatever is not an "error" counts as a warning, so a third severity would be miscounted
    // here: 5 findings with 2 errors give 3 warnings.
    return "Integrity check found " + std::to_string(errors) + " errors and " +
           std::to_string(issues.size() - errors) + " warnings.";
}

}  // namespace lumora
