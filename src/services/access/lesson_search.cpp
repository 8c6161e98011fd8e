/*
 * Matches a query against the texts of each board in a lesson and reports where on the board it
 * was first found. The query is trimmed and folded once into a needle, which is then passed down
 * through the board check to the component check. Each level returns an optional context, a short
 * phrase for the hit, and an empty one means no match. Nothing is kept between searches.
 */
#include "services/access/lesson_search.h"

#include <optional>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "components/components.h"
#include "components/visit.h"
#include "core/pytext.h"

namespace lumora {
namespace {

// Full case folding, the fold meant for caseless matching (the sharp s becomes ss).
std::string fold(const std::string& text) {
    // toUTF8String appends to the string it is given, so out has to start empty.
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(out);
    return out;
}

// Folded UTF-8 texts are valid UTF-8, so a byte match is a match of whole characters.
bool contains(const std::string& field, const std::string& needle) {
    // Only the field is folded here, so the needle must arrive folded already; a raw "Welcome"
    // would never match. With the needle "strasse", the field "Straße 5" folds to "strasse 5" and
    // matches.
    return fold(field).find(needle) != std::string::npos;
}

std::string first_80(const std::string& text) { return text::substr(text, 0, 80); }

// The result points into the given vector, so it is valid only while that vector lives unchanged.
// Null means no match.
const std::string* first_match(const std::vector<std::string>& texts, const std::string& needle) {
    for (const auto& t : texts) {
        if (contains(t, needle)) {
            return &t;
        }
    }
    return nullptr;
}

// The context of a matching component, or none when it does not match.
std::optional<std::string> component_context(const BoardComponent& component,
                                             const std::string& needle) {
    using Context = std::optional<std::string>;
    return visit(component, overloaded{
        [&](const TextComponent& c) -> Context {
            if (!contains(c.text, needle)) {
                return std::nullopt;
            }
            return "text: " + text::double_quoted(text::line_preview(c.text, 80));
        },
        [&](const ImageComponent& c) -> Context {
            if (!contains(c.alt_text, needle)) {
                return std::nullopt;
            }
            return "image description: " + text::double_quoted(first_80(c.alt_text));
        },
        [&](const QuestionComponent& c) -> Context {
            if (!contains(c.text, needle)) {
                return std::nullopt;
            }
            return "question: " + text::double_quoted(first_80(c.text));
        },
        [&](const ListComponent& c) -> Context {
            const std::string* item = first_match(c.items, needle);
            // The explicit Context is needed because a string and nullopt have no common type for
            // the conditional operator.
            return item ? Context("list item: " + text::double_quoted(first_80(*item))) : std::nullopt;
        },
        [&](const RevealComponent& c) -> Context {
            if (!contains(c.prompt, needle) && !contains(c.answer, needle)) {
                return std::nullopt;
            }
            return "reveal card";
        },
        [&](const ScoreboardComponent& c) -> Context {
            // The names are joined by a blank, so a query may run across both: "red blue" finds
            // the teams "Red" and "Blue". The prompt and answer of a reveal card are tested apart
            // and allow no such match.
            if (!contains(c.left_name + " " + c.right_name, needle)) {
                return std::nullopt;
            }
            return "scoreboard";
        },
        [&](const RandomPickerComponent& c) -> Context {
            const std::string* name = first_match(c.names, needle);
            return name ? Context("random picker name: " + text::double_quoted(*name)) : std::nullopt;
        },
        [&](const ProgressComponent& c) -> Context {
            if (!contains(c.label_text, needle)) {
                return std::nullopt;
            }
            return "progress bar: " + text::double_quoted(c.label_text);
        },
        [&](const TableComponent& c) -> Context {
            for (const auto& row : c.rows) {
                if (const std::string* cell = first_match(row, needle)) {
                    return "table cell: " + text::double_quoted(first_80(*cell));
                }
            }
            return std::nullopt;
        },
        // No text of these is searched.
        [](const TimerComponent&) -> Context { return std::nullopt; },
        [](const ClockComponent&) -> Context { return std::nullopt; },
        [](const DateComponent&) -> Context { return std::nullopt; },
        [](const TrafficLightComponent&) -> Context { return std::nullopt; },
    });
}

// The first match wins: title, then notes, then components in stored order. A word in both title
// and notes is reported as "board title".
std::optional<std::string> board_context(const Board& board, const std::string& needle) {
    if (contains(board.name, needle)) {
        return "board title";
    }
    if (contains(board.teacher_notes, needle)) {
        return "teacher notes";
    }
    for (const auto& component : board.components) {
        if (auto context = component_context(*component, needle)) {
            return context;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string SearchHit::label() const {
    return "Board " + std::to_string(board_index + 1) + ": " + board_name + " \u2014 " + context;
}

std::vector<SearchHit> search_lesson(const Lesson& lesson, const std::string& query) {
    std::vector<SearchHit> hits;
    // Only the ends are stripped; blanks inside the query must match as typed.
    const std::string needle = fold(text::strip(query));
    // An empty needle is found at position 0 of any text, so without this return every board would
    // be a hit.
    if (needle.empty()) {
        return hits;
    }
    for (std::size_t i = 0; i < lesson.boards.size(); ++i) {
        const Board& board = *lesson.boards[i];
        if (auto context = board_context(board, needle)) {
            // The hit copies the board name, so it stays valid after the lesson is gone. Its const
            // members rule out assignment, so hits can be appended but not sorted in place.
            hits.push_back(SearchHit{static_cast<std::int64_t>(i), board.name, std::move(*context)});
        }
    }
    return hits;
}

}  // namespace lumora
