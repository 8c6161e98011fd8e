/*
 * Pins down when a lesson counts as changed since its last clean state. A DocumentState takes that
 * state from a Lesson, from a LessonHistory's first snapshot or from a fingerprint text, and
 * is_dirty() compares the lesson as it now stands with it until mark_clean() takes a new one.
 * Content is compared, with the board position left out, so undoing an edit makes the lesson clean
 * again. The timer tests put a local variable in place of the monotonic clock, so time passes
 * where a test adds to it.
 */
#include "services/storage/document_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "components/components.h"
#include "core/sources.h"
#include "services/storage/history.h"
#include "services/storage/lesson_form.h"

namespace lumora {
namespace {

// Gives two boards with a text component on the first. The closing go(0) fixes the starting
// position, so that a later go(1) really moves to another board.
struct DirtyFixture : ::testing::Test {
    DirtyFixture() {
        lesson.boards[0]->add(std::make_shared<TextComponent>("Starter"));
        lesson.add_board();
        lesson.go(0);
    }
    Lesson lesson;
};

TEST_F(DirtyFixture, SwitchingBoardsKeepsTheLessonClean) {
    DocumentState state(lesson);
    EXPECT_FALSE(state.is_dirty(lesson));
    lesson.go(1);
    EXPECT_FALSE(state.is_dirty(lesson));
}

TEST_F(DirtyFixture, ChangingBackMakesTheLessonCleanAgain) {
    DocumentState state(lesson);
    lesson.boards[1]->name = "Plenary";
    EXPECT_TRUE(state.is_dirty(lesson));
    // "Board 2" is the name add_board() gave the second board, so the content is back at the clean
    // state although two edits were made. A flag set by edits could not give this result.
    lesson.boards[1]->name = "Board 2";
    EXPECT_FALSE(state.is_dirty(lesson));

    // The text starts at x = 0.05. This value is about 1e-17 above it and still another double, so
    // the comparison must be exact, with no tolerance.
    lesson.boards[0]->components[0]->x = 0.05000000000000001;  // one digit
    EXPECT_TRUE(state.is_dirty(lesson));
    state.mark_clean(lesson);
    EXPECT_FALSE(state.is_dirty(lesson));
}

TEST_F(DirtyFixture, AMarkerTextKeepsTheLessonDirtyUntilMarkedClean) {
    DocumentState state(lesson);
    // A lesson's fingerprint begins with '{', as a test below checks, so this word cannot match it
    // and the lesson stays dirty whatever the board position.
    state.set_clean_fingerprint("recovered-unsaved");
    EXPECT_TRUE(state.is_dirty(lesson));
    lesson.go(1);
    EXPECT_TRUE(state.is_dirty(lesson));
    state.mark_clean(lesson);
    EXPECT_FALSE(state.is_dirty(lesson));

    // A real fingerprint given as text is compared as one.
    state.set_clean_fingerprint(fingerprint(lesson));
    EXPECT_FALSE(state.is_dirty(lesson));
    lesson.name = "Photosynthesis";
    EXPECT_TRUE(state.is_dirty(lesson));
}

TEST_F(DirtyFixture, TheFingerprintLeavesOutOnlyTheBoardPosition) {
    const std::string before = fingerprint(lesson);
    EXPECT_EQ(before.front(), '{');
    lesson.go(1);
    EXPECT_EQ(fingerprint(lesson), before);
    // to_dict() still holds the position, now 1. With that one key erased the form must give the
    // same fingerprint, which shows that nothing else is left out.
    Fields form = lesson.to_dict();
    form.erase("current_index");
    EXPECT_EQ(fingerprint(lesson), fingerprint_form(form));
    lesson.boards[1]->teacher_notes = "x";
    EXPECT_NE(fingerprint(lesson), before);
}

TEST(Fingerprint, FollowsTheCanonicalTextOfTheForm) {
    // Both texts are parsed before they are compared, so equal speaks of the parsed forms. The
    // order of keys does not count, but the order of array items does, and so does the type, as in
    // 0 against 0.0 or 1 against true.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : {
             Case{R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},  // key order
             Case{R"({"a":0})", R"({"a":0.0})", false},                   // 0 and 0.0
             Case{R"({"a":0.1})", R"({"a":0.10000000000000002})", false},
             Case{R"({"a":[1,2]})", R"({"a":[2,1]})", false},
             Case{R"({"a":"x"})", R"({"a":"X"})", false},
             Case{R"({"a":null})", R"({})", false},
             Case{R"({"a":true})", R"({"a":1})", false},
             Case{R"({"a":"1"})", R"({"a":1})", false},
             Case{R"({"ab":"c"})", R"({"a":"bc"})", false},
             Case{R"([["a"],"b"])", R"([["a","b"]])", false},
             Case{R"({"\u00e9":1,"z":2})", R"({"z":2,"\u00e9":1})", true},
         }) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(fingerprint_form(Fields::parse(c.a)) == fingerprint_form(Fields::parse(c.b)),
                  c.equal);
        EXPECT_EQ(same_fingerprint(Fields::parse(c.a), Fields::parse(c.b)), c.equal);
    }
    // JSON text has no NaN, so these values are built directly. NaN is unequal to itself under ==,
    // so a plain comparison would leave a lesson that holds one dirty for good.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fingerprint_form(Fields(nan)), fingerprint_form(Fields(-nan)));
    // For doubles 0.0 == -0.0 holds, yet the two are written differently, so they must count as a
    // change.
    EXPECT_NE(fingerprint_form(Fields(0.0)), fingerprint_form(Fields(-0.0)));
    EXPECT_EQ(fingerprint_form(Fields(std::uint64_t{5})), fingerprint_form(Fields(std::int64_t{5})));
    EXPECT_TRUE(same_fingerprint(Fields(nan), Fields(-nan)));
    EXPECT_FALSE(same_fingerprint(Fields(0.0), Fields(-0.0)));
    EXPECT_TRUE(same_fingerprint(Fields(std::uint64_t{5}), Fields(std::int64_t{5})));
    // Both numbers have the same 64 bits, a one followed by 63 zeros. Unsigned they mean 2^63 and
    // signed -2^63, so comparing raw bits would call them equal.
    EXPECT_FALSE(same_fingerprint(Fields(std::uint64_t{1} << 63),
                                  Fields(std::numeric_limits<std::int64_t>::min())));
    EXPECT_FALSE(same_fingerprint(Fields(std::uint64_t{5}), Fields(-5)));
}

TEST_F(DirtyFixture, ARunningTimerTurnsTheLessonDirtyUntilPausedAndMarked) {
    ScopedSources restore;
    double now = 100.0;
    sources().monotonic = [&now] { return now; };
    auto timer = std::make_shared<TimerComponent>(60);
    lesson.boards[1]->add(timer);
    DocumentState state(lesson);
    timer->start();
    // Being started does not count as a change by itself; what counts is the time that has run
    // off.
    EXPECT_FALSE(state.is_dirty(lesson));  // no time has passed
    now += 1.0;
    EXPECT_TRUE(state.is_dirty(lesson));
    state.mark_clean(lesson);
    now += 1.0;
    EXPECT_TRUE(state.is_dirty(lesson));
    timer->pause();
    state.mark_clean(lesson);
    now += 10.0;
    EXPECT_FALSE(state.is_dirty(lesson));
}

// Boards are compared one by one, the current one first; a change anywhere is found, and timers
// on boards not reached still catch up.
TEST_F(DirtyFixture, EveryBoardIsComparedWhereverTheChangeIs) {
    ScopedSources restore;
    double now = 100.0;
    sources().monotonic = [&now] { return now; };
    auto timer = std::make_shared<TimerComponent>(5);
    lesson.boards[1]->add(timer);
    lesson.add_board();
    lesson.go(1);
    const DocumentState state(lesson);
    // Calling with true makes an edit and with false undoes it. The state is const and not marked
    // again, so the edits are judged against the same clean content.
    const std::function<void(bool)> edits[] = {
        [&](bool on) { lesson.boards[0]->name = on ? "Starter!" : "Board 1"; },
        [&](bool on) { lesson.boards[2]->teacher_notes = on ? "x" : ""; },
        [&](bool on) { lesson.name = on ? "Renamed" : "Untitled lesson"; },
        [&](bool on) {
            if (on) lesson.add_board(); else lesson.remove_board(3);
        },
    };
    for (const auto& edit : edits) {
        edit(true);
        EXPECT_TRUE(state.is_dirty(lesson));
        edit(false);
        lesson.go(1);
        EXPECT_FALSE(state.is_dirty(lesson));
    }
    timer->start();
    lesson.boards[0]->name = "Starter!";
    lesson.go(0);  // the current board differs, so board 1 is not compared
    // Ten seconds outlast the timer's five. Its running flag falls when is_dirty() brings the
    // timer up to date, which must happen although the answer is settled at board 0.
    now += 10.0;
    EXPECT_TRUE(state.is_dirty(lesson));
    EXPECT_FALSE(timer->running);  // it ran out, and stopped
}

// A long lesson's boards are compared by several threads at once: a change on any one of them
// is found, and a running timer on a board far from the current one still catches up.
TEST(LongLessonDirty, AChangeOnAnyBoardIsFound) {
    ScopedSources restore;
    double now = 100.0;
    sources().monotonic = [&now] { return now; };
    Lesson lesson;
    for (int b = 1; b < 60; ++b) {
        lesson.add_board();
    }
    for (const BoardPtr& board : lesson.boards) {
        board->add(std::make_shared<TextComponent>("Starter"));
    }
    auto timer = std::make_shared<TimerComponent>(5);
    lesson.boards[45]->add(timer);
    lesson.go(30);
    // The history is made after the boards are filled and the position is set, since its snapshot
    // becomes the clean state.
    const LessonHistory history(lesson);
    const DocumentState state(history);
    EXPECT_FALSE(state.is_dirty(lesson));
    for (const std::size_t b : {0, 1, 29, 30, 31, 45, 58, 59}) {
        SCOPED_TRACE(b);
        BoardComponent& text = *lesson.boards[b]->components[0];
        text.x = 0.25;
        EXPECT_TRUE(state.is_dirty(lesson));
        text.x = 0.05;
        EXPECT_FALSE(state.is_dirty(lesson));
    }
    timer->start();
    EXPECT_FALSE(state.is_dirty(lesson));  // no time has passed
    now += 10.0;
    EXPECT_TRUE(state.is_dirty(lesson));
    EXPECT_FALSE(timer->running);  // it ran out, and stopped
}

TEST_F(DirtyFixture, ImageTextIsComparedByContent) {
    auto image = std::make_shared<ImageComponent>(std::string(1000, 'A'));
    lesson.boards[0]->add(image);
    DocumentState state(lesson);
    image->data_base64 = std::string(1000, 'A');  // a new buffer, the same text
    EXPECT_FALSE(state.is_dirty(lesson));
    // The length stays 1000 and the difference is in the last character, so neither a length check
    // nor a look at the start would find it.
    image->data_base64 = std::string(999, 'A') + "B";
    EXPECT_TRUE(state.is_dirty(lesson));
    image->data_base64 = std::string(1000, 'A');
    EXPECT_FALSE(state.is_dirty(lesson));

    // The full fingerprint holds the text itself.
    const std::string with_a = fingerprint(lesson);
    image->data_base64 = std::string(1000, 'C');
    EXPECT_NE(fingerprint(lesson), with_a);
    image->data_base64 = std::string(1000, 'A');
    EXPECT_EQ(fingerprint(lesson), with_a);
    Fields form = lesson.to_dict();
    form.erase("current_index");
    EXPECT_EQ(with_a, fingerprint_form(form));
}

// Open and New take the clean state from the history's first snapshot; a tracker made from the
// lesson takes one of its own. Both must judge every change alike, spelling of numbers included.
TEST_F(DirtyFixture, TheOpenedSnapshotJudgesChangesAsTheFormDoes) {
    auto image = std::make_shared<ImageComponent>(std::string(1000, 'A'));
    lesson.boards[1]->add(image);
    BoardComponent& text = *lesson.boards[0]->components[0];
    // Zero is set before the clean states are taken, so that 5e-324, the smallest positive double,
    // and -0.0 are tried against 0.0 itself.
    text.x = 0.0;
    struct Edit {
        const char* what;
        std::function<void(bool)> apply;
        bool dirty;
    };
    const Edit edits[] = {
        {"lesson name", [&](bool on) { lesson.name = on ? "Renamed" : "Untitled lesson"; }, true},
        {"board position", [&](bool on) { lesson.go(on ? 1 : 0); }, false},
        {"one digit", [&](bool on) { text.x = on ? 5e-324 : 0.0; }, true},
        {"negative zero", [&](bool on) { text.x = on ? -0.0 : 0.0; }, true},
        {"same picture, new buffer",
         [&](bool) { image->data_base64 = std::string(1000, 'A'); }, false},
        {"other picture",
         [&](bool on) { image->data_base64 = std::string(1000, on ? 'B' : 'A'); }, true},
        {"board notes", [&](bool on) { lesson.boards[1]->teacher_notes = on ? "x" : ""; }, true},
        {"board added",
         [&](bool on) {
             if (on) lesson.add_board(); else lesson.remove_board(2);
         },
         true},
    };
    const LessonHistory history(lesson);
    const DocumentState from_lesson(lesson);
    const DocumentState from_snapshot(history);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply(true);
        EXPECT_EQ(from_lesson.is_dirty(lesson), edit.dirty);
        EXPECT_EQ(from_snapshot.is_dirty(lesson), edit.dirty);
        EXPECT_EQ(from_snapshot.is_dirty(LessonForm(lesson)), edit.dirty);
        edit.apply(false);
        EXPECT_FALSE(from_snapshot.is_dirty(lesson));
        EXPECT_FALSE(from_snapshot.is_dirty(LessonForm(lesson)));
    }
}

}  // namespace
}  // namespace lumora
