/*
 * Builds small lessons in memory, plants one or more faults in them, and checks which findings
 * come out, in which order and with what wording. The helpers turn lists of components into a
 * lesson and its findings into short strings, so a test can compare the whole list at once and an
 * extra finding fails as surely as a lost one. The last tests follow findings on to the summary
 * line and to the gate that throws LessonFileError.
 */
#include "services/storage/integrity.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "services/storage/persistence.h"

namespace lumora {
namespace {

// Fields left out of the argument keep their defaults, which must raise no finding themselves,
// since the tests compare complete lists.
ComponentPtr hello_at(Fields named) { return std::make_shared<TextComponent>("Hello", named); }

// Each inner list becomes one board, and an empty one an empty board.
LessonPtr lesson_of(std::vector<std::vector<ComponentPtr>> boards) {
    std::vector<BoardPtr> list;
    for (auto& components : boards) {
        auto b = std::make_shared<Board>();
        // The name is made before the push, so the size plus one gives Board 1 for the first. The
        // locations expected below, such as "board 2 (Board 2)", depend on it.
        b->name = "Board " + std::to_string(list.size() + 1);
        b->components = std::move(components);
        list.push_back(b);
    }
    return std::make_shared<Lesson>(std::move(list));
}

// Leaves out the location and keeps the order of the findings, so tests using it pin severity,
// wording and order but not where a fault lies.
std::vector<std::string> issue_lines(const Lesson& lesson) {
    std::vector<std::string> out;
    for (const auto& issue : validate_lesson(lesson)) {
        out.push_back(issue.severity + ": " + issue.message);
    }
    return out;
}

using Strings = std::vector<std::string>;

TEST(Integrity, CleanLessonPassesWithItsCounts) {
    auto lesson = lesson_of({{hello_at({{"id", "a"}})}});
    EXPECT_TRUE(validate_lesson(*lesson).empty());
    EXPECT_EQ(integrity_summary(*lesson), "Integrity check passed. 1 boards and 1 components checked.");
}

TEST(Integrity, LessonLevelFindings) {
    Lesson empty;
    // A new lesson already has a board, so it must be emptied by hand. The single finding expected
    // shows that the current index is not reported as well when there are no boards.
    empty.boards.clear();
    const auto issues = validate_lesson(empty);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], (IntegrityIssue{"error", "lesson", "lesson contains no boards"}));
    EXPECT_EQ(integrity_summary(empty), "Integrity check found 1 errors and 0 warnings.");

    // With two boards the valid indexes are 0 and 1, so 2 is the first past the end and -1 the
    // first before the start. The lesson's own finding comes ahead of the component's.
    for (std::int64_t index : {2, -1}) {
        auto lesson = lesson_of({{}, {hello_at({{"width", 0}})}});
        lesson->current_index = index;
        EXPECT_EQ(issue_lines(*lesson), (Strings{"error: current board index is outside the board list",
                                              "error: width and height must be greater than zero"}));
    }
}

// The third use of "same", on board 4, is reported against board 1 and not against the second use
// on board 3. A table clashes with a text, so the kind plays no part.
TEST(Integrity, IdsAreUniqueAcrossTheLessonAndReportedAgainstTheFirstUse) {
    auto lesson = lesson_of({{hello_at({{"id", "same"}})},
                             {hello_at({{"id", ""}})},
                             {hello_at({{"id", "x"}}), hello_at({{"id", "same"}})},
                             {std::make_shared<TableComponent>(Fields{{"id", "same"}})}});
    const auto issues = validate_lesson(*lesson);
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(issues[0].describe(), "error: board 2 (Board 2), component 1 (text): component has no ID");
    EXPECT_EQ(issues[1].describe(),
              "error: board 3 (Board 3), component 2 (text): duplicate component ID; first used at "
              "board 1 (Board 1), component 1 (text)");
    EXPECT_EQ(issues[2].location, "board 4 (Board 4), component 1 (table)");
    EXPECT_EQ(issues[2].message,
              "duplicate component ID; first used at board 1 (Board 1), component 1 (text)");
}

TEST(Integrity, Geometry) {
    struct Case {
        Fields named;
        Strings expected;
    };
    // The right and bottom edges may pass 1 by a millionth: 0 + 1.0000005 is accepted, 0.0000011 +
    // 1.0000005 = 1.0000016 is not. The left and top edges have no such slack, so -0.0000001
    // warns. A non-finite value ends the geometry checks, which is why the infinite y with zero
    // width gives one error. Numeric strings count as numbers, even with spaces around them, while
    // "half", "inf" and null count as non-finite.
    const Case cases[] = {
        {{{"x", 0}, {"width", 1.0000005}}, {}},
        {{{"x", 0.0000011}, {"width", 1.0000005}}, {"warning: component extends outside the board"}},
        {{{"y", 0}, {"height", 1.000001}}, {}},
        {{{"y", -0.0000001}}, {"warning: component extends outside the board"}},
        {{{"x", -0.1}, {"width", 0}},
         {"error: width and height must be greater than zero",
          "warning: component extends outside the board"}},
        {{{"height", -1}}, {"error: width and height must be greater than zero"}},
        {{{"y", NAN}}, {"error: geometry contains a non-finite value"}},
        {{{"y", INFINITY}, {"width", 0}}, {"error: geometry contains a non-finite value"}},
        {{{"x", "0.5"}, {"width", " 0.25 "}}, {}},
        {{{"x", "half"}}, {"error: geometry contains a non-finite value"}},
        {{{"height", nullptr}}, {"error: geometry contains a non-finite value"}},
        {{{"width", "inf"}}, {"error: geometry contains a non-finite value"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(issue_lines(*lesson_of({{hello_at(c.named)}})), c.expected) << c.named.dump();
    }
}

TEST(Integrity, Tables) {
    struct Case {
        TableRows rows;
        std::int64_t heading_rows;
        Strings expected;
    };
    // Heading rows may equal the row count, as in 2 of 2, but not exceed it. A table without rows
    // still has its heading count checked, so 1 gives two errors and 0 gives one.
    const Case cases[] = {
        {{{"a", "b"}, {"c", "d"}}, 2, {}},
        {{{"a", "b"}, {"c", "d"}, {"e"}}, 1, {"error: table rows have inconsistent column counts"}},
        {{}, 1, {"error: table has no rows", "error: heading row count is outside the table"}},
        {{}, 0, {"error: table has no rows"}},
        {{{"a"}}, -1, {"error: heading row count is outside the table"}},
        {{{"a"}}, 2, {"error: heading row count is outside the table"}},
    };
    for (const Case& c : cases) {
        auto table = std::make_shared<TableComponent>();
        table->rows = c.rows;
        table->heading_rows = c.heading_rows;
        EXPECT_EQ(issue_lines(*lesson_of({{table}})), c.expected) << c.rows.size();
    }
}

TEST(Integrity, StyleRunsLieInsideTheText) {
    auto text = std::make_shared<TextComponent>("");
    // A span is a start and an end, and the empty span 0 to 0 fits even an empty text.
    text->spans = {TextStyleSpan(0, 0), TextStyleSpan(0, 1)};
    auto emoji = std::make_shared<TextComponent>("h\xC3\xA9\xF0\x9F\x98\x80");  // three characters
    // The text takes seven bytes but counts as three characters, so the end 4 lies outside
    // although a byte count would let it pass. The span from 2 to 1 fails because it ends before
    // it starts. Span numbers in the messages begin at 1 for each text.
    emoji->spans = {TextStyleSpan(0, 3), TextStyleSpan(2, 1), TextStyleSpan(-1, 2),
                    TextStyleSpan(1, 4)};
    EXPECT_EQ(issue_lines(*lesson_of({{text, emoji}})),
              (Strings{"error: rich-text span 2 lies outside the text",
                       "error: rich-text span 2 lies outside the text",
                       "error: rich-text span 3 lies outside the text",
                       "error: rich-text span 4 lies outside the text"}));
}

TEST(Integrity, Timers) {
    auto fine = std::make_shared<TimerComponent>(60);
    // No time left is a valid state, unlike a duration of zero.
    fine->remaining_seconds = 0;
    auto zero = std::make_shared<TimerComponent>(60);
    zero->duration_seconds = 0;
    auto endless = std::make_shared<TimerComponent>(60);
    endless->duration_seconds = -5;
    // Duration and remaining time are checked separately, so this timer yields two errors.
    endless->remaining_seconds = INFINITY;
    EXPECT_EQ(issue_lines(*lesson_of({{fine, zero, endless}})),
              (Strings{"error: timer duration must be positive",
                       "error: timer duration must be positive",
                       "error: timer remaining time is invalid"}));
}

TEST(Integrity, OtherKindsGetTheCommonChecksOnly) {
    int checked = 0;
    for (std::string_view kind : KNOWN_COMPONENT_KINDS) {
        // These three kinds have checks of their own, covered by the tests above.
        if (kind == "text" || kind == "table" || kind == "timer") {
            continue;
        }
        auto c = make_component(kind, Fields{{"id", ""}, {"width", 2}});
        if (!c) {
            continue;  // a kind whose record type has not been built yet
        }
        ++checked;
        EXPECT_EQ(issue_lines(*lesson_of({{c}})),
                  (Strings{"error: component has no ID",
                           "warning: component extends outside the board"}))
            << kind;
    }
    // Without a lower bound the test would pass even if no component had been made and checked.
    EXPECT_GE(checked, 7);
}

// Default sizes carry these two past the right and bottom edges. Warnings are counted in the
// summary but do not make the gate throw.
TEST(Integrity, WarningsOnlyAreSummarisedAndLetThrough) {
    auto lesson = lesson_of({{hello_at({{"x", 0.5}})}, {hello_at({{"y", 0.9}})}});
    EXPECT_EQ(integrity_summary(*lesson), "Integrity check found 0 errors and 2 warnings.");
    EXPECT_NO_THROW(validate_model(*lesson, "opened"));
}

TEST(IntegrityGate, FiveErrorsAreListedThenCounted) {
    std::vector<ComponentPtr> components;
    for (int i = 0; i < 6; ++i) {
        // Only the sixth component has no width, so it brings two errors, a missing ID and a bad
        // size. Empty IDs are not reported as duplicates of each other.
        components.push_back(hello_at({{"id", ""}, {"width", i < 5 ? 0.5 : 0.0}}));
    }
    auto six = lesson_of({components});  // five "no ID" errors, then a size error ...
    // The first lesson holds its own copy of the list, so it keeps six components after this.
    components.pop_back();
    auto five = lesson_of({components});
    const auto gate_text = [](const Lesson& l, const char* action) {
        try {
            validate_model(l, action);
        } catch (const LessonFileError& e) {
            return std::string(e.what());
        }
        // Reached when nothing was thrown, so a gate that lets the lesson through shows up as a
        // text mismatch.
        return std::string("passed");
    };
    EXPECT_EQ(gate_text(*five, "saved"),
              "The lesson cannot be saved safely because its model failed integrity checks: "
              "component has no ID; component has no ID; component has no ID; component has no "
              "ID; component has no ID.");
    // Seven errors in all, six missing IDs and one size: five are listed and the other two are
    // counted.
    EXPECT_EQ(gate_text(*six, "opened"),
              "The lesson cannot be opened safely because its model failed integrity checks: "
              "component has no ID; component has no ID; component has no ID; component has no "
              "ID; component has no ID; and 2 more.");
}

}  // namespace
}  // namespace lumora
