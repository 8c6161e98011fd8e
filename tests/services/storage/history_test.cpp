#include "services/storage/history.h"

#include <gtest/gtest.h>

#include <new>
#include <span>
#include <string>

#include "components/components.h"
#include "components/visit.h"
#include "core/sources.h"

namespace lumora {
namespace {

// A lesson of two boards whose first board holds one text to edit.
struct HistoryFixture : ::testing::Test {
    HistoryFixture() {
        lesson.boards[0]->add(std::make_shared<TextComponent>("Starter"));
        lesson.add_board();
        lesson.go(0);
    }
    TextComponent& text() { return dynamic_cast<TextComponent&>(*lesson.boards[0]->components[0]); }
    void edit(const std::string& value) { text().text = value; }
    static std::string text_of(const LessonPtr& l) {
        return dynamic_cast<TextComponent&>(*l->boards[0]->components[0]).text;
    }

    Lesson lesson;
};

TEST_F(HistoryFixture, ANewHistoryHasNothingToUndoOrRedo) {
    LessonHistory history(lesson);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.undo(), nullptr);
    EXPECT_EQ(history.redo(), nullptr);
    EXPECT_EQ(history.limit(), 100);
}

TEST_F(HistoryFixture, AnUnchangedRecordAddsNoStep) {
    LessonHistory history(lesson);
    history.record(lesson);
    history.record(lesson);
    EXPECT_FALSE(history.can_undo());
    edit("A");
    history.record(lesson);
    history.record(lesson);
    ASSERT_NE(history.undo(), nullptr);
    EXPECT_FALSE(history.can_undo());
}

TEST_F(HistoryFixture, BoardSwitchesAreNoStepsOnceSynced) {
    LessonHistory history(lesson);
    lesson.go(1);
    history.sync_navigation(lesson);
    history.record(lesson);
    EXPECT_FALSE(history.can_undo());

    lesson.go(0);
    history.record(lesson);  // not synced: the position alone makes a step
    ASSERT_TRUE(history.can_undo());
    EXPECT_EQ(history.undo()->current_index, 1);
}

TEST_F(HistoryFixture, UndoReturnsThePositionTheEarlierSnapshotLastHad) {
    LessonHistory history(lesson);
    lesson.go(1);
    history.sync_navigation(lesson);
    edit("A");
    history.record(lesson);
    lesson.go(0);
    history.sync_navigation(lesson);
    LessonPtr back = history.undo();
    EXPECT_EQ(back->current_index, 1);
    EXPECT_EQ(text_of(back), "Starter");
    EXPECT_EQ(history.redo()->current_index, 0);
}

TEST_F(HistoryFixture, AnUnchangedRecordAfterUndoKeepsRedoAndAChangedOneDropsIt) {
    LessonHistory history(lesson);
    edit("A");
    history.record(lesson);
    edit("B");
    history.record(lesson);
    LessonPtr at_a = history.undo();
    EXPECT_EQ(text_of(at_a), "A");
    history.record(*at_a);
    ASSERT_TRUE(history.can_redo());
    EXPECT_EQ(text_of(history.redo()), "B");

    history.undo();
    edit("C");
    history.record(lesson);
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(text_of(history.undo()), "A");
}

TEST_F(HistoryFixture, TheLimitIsAtLeastTwoAndCutsTowardZero) {
    for (const Fields& given : {Fields(0), Fields(1), Fields(-5), Fields(2.9)}) {
        SCOPED_TRACE(given.dump());
        LessonHistory history(lesson, given);
        EXPECT_EQ(history.limit(), 2);
        for (const char* value : {"one", "two", "three"}) {
            edit(value);
            history.record(lesson);
        }
        EXPECT_EQ(text_of(history.undo()), "two");
        EXPECT_EQ(history.undo(), nullptr);
        edit("Starter");
    }
    EXPECT_EQ(LessonHistory(lesson, 7.9).limit(), 7);
}

TEST_F(HistoryFixture, TheDefaultLimitKeepsNinetyNineUndoSteps) {
    LessonHistory history(lesson);
    for (int i = 0; i < 150; ++i) {
        edit("edit " + std::to_string(i));
        history.record(lesson);
    }
    LessonPtr last;
    for (int i = 0; i < 99; ++i) {
        last = history.undo();
        ASSERT_NE(last, nullptr) << i;
    }
    EXPECT_EQ(text_of(last), "edit 50");
    EXPECT_EQ(history.undo(), nullptr);
}

TEST_F(HistoryFixture, ReturnedLessonsAreEqualButIndependent) {
    LessonHistory history(lesson);
    edit("A");
    history.record(lesson);
    LessonPtr first = history.undo();
    history.redo();
    LessonPtr second = history.undo();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->to_dict(), second->to_dict());
    EXPECT_NE(first->boards[0]->components[0], second->boards[0]->components[0]);

    dynamic_cast<TextComponent&>(*first->boards[0]->components[0]).text = "changed";
    first->boards[0]->name = "changed";
    EXPECT_EQ(text_of(history.redo()), "A");
    EXPECT_EQ(text_of(history.undo()), "Starter");
    EXPECT_EQ(history.undo(), nullptr);
}

TEST_F(HistoryFixture, EditingTheLiveLessonAfterRecordLeavesTheSnapshot) {
    LessonHistory history(lesson);
    edit("A");
    history.record(lesson);
    edit("not recorded");
    lesson.boards[0]->name = "not recorded";
    history.undo();
    LessonPtr again = history.redo();
    EXPECT_EQ(text_of(again), "A");
    EXPECT_EQ(again->boards[0]->name, "Board 1");
}

TEST_F(HistoryFixture, ResetLeavesOneSnapshotAndKeepsTheLimit) {
    LessonHistory history(lesson, 5);
    edit("A");
    history.record(lesson);
    history.reset(lesson);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.limit(), 5);
}

// A text whose form cannot be taken, as when memory runs out.
class UnwritableText : public TextComponent {
protected:
    void write_fields(Fields&) const override { throw std::bad_alloc(); }
};

// A reset lets the old snapshots go before it takes the new one; when taking it fails, what is
// left is still a history: nothing to undo, and any lesson differs from it.
TEST_F(HistoryFixture, AResetThatFailsLeavesAHistoryEveryLessonDiffersFrom) {
    LessonHistory history(lesson);
    edit("A");
    history.record(lesson);
    Lesson broken;
    broken.boards[0]->add(std::make_shared<UnwritableText>());
    EXPECT_THROW(history.reset(broken), std::bad_alloc);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.can_redo());
    EXPECT_FALSE(history.holds(lesson));
    EXPECT_FALSE(history.holds(Lesson()));
    history.record(lesson);
    ASSERT_TRUE(history.can_undo());
    EXPECT_TRUE(history.holds(lesson));
}

// A long lesson's first snapshot is taken by several threads, and the old one let go here:
// it is the lesson's form exactly however often it is taken again, and undo comes back to it.
TEST(LongLessonHistory, TheFirstSnapshotIsTheFormExactly) {
    Lesson lesson;
    for (int b = 1; b < 40; ++b) {
        lesson.add_board();
    }
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        Board& board = *lesson.boards[b];
        board.name = "Board " + std::to_string(b + 1) + " of the long lesson";
        board.add(std::make_shared<TextComponent>("The text on board " + std::to_string(b + 1)));
        board.add(std::make_shared<ImageComponent>(std::string(64, static_cast<char>('A' + b % 26))));
        board.add(std::make_shared<TimerComponent>(static_cast<double>(60 + b)));
    }
    const Fields form = lesson.to_dict();
    LessonHistory history(lesson);
    for (int round = 0; round < 20; ++round) {
        history.reset(lesson);
        ASSERT_TRUE(history.holds(lesson)) << round;
    }
    lesson.boards[17]->name = "Renamed";
    history.record(lesson);
    const LessonPtr undone = history.undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->to_dict(), form);
}

TEST_F(HistoryFixture, ARunningTimerIsRecordedStoppedAtItsTimeLeft) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    auto timer = std::make_shared<TimerComponent>(60);
    lesson.boards[1]->add(timer);
    LessonHistory history(lesson);
    timer->start();
    now += 10.0;
    history.record(lesson);  // only the time left differs
    ASSERT_TRUE(history.can_undo());
    EXPECT_TRUE(timer->running);

    now += 5.0;
    history.record(lesson);
    LessonPtr back = history.undo();
    const auto& restored = dynamic_cast<TimerComponent&>(*back->boards[1]->components[0]);
    EXPECT_FALSE(restored.running);
    EXPECT_DOUBLE_EQ(restored.remaining_seconds, 50.0);
}

// The time a running timer moves on is no step of the lesson: undone or redone, a step that
// left the timer alone leaves it running with its live time (or stopped where its time ran
// out), one that changed any of its fields or its time by hand brings it back as recorded.
TEST(HistoryTimers, ATimerComesBackAsRecordedOnlyWhenTheStepChangedIt) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    using Change = void (*)(TimerComponent&, TextComponent&);
    struct Case {
        const char* name;
        Change change;
        bool keeps_live_time;
        double later = 5.0;
    };
    const Case cases[] = {
        {"the text beside it", [](TimerComponent&, TextComponent& t) { t.text = "Main"; }, true},
        {"the text, then its time runs out", [](TimerComponent&, TextComponent& t) { t.text = "Main"; },
         true, 400.0},
        {"its style", [](TimerComponent& timer, TextComponent&) {
             timer.visual_style = TimerComponent::VisualStyle::digital; }, false},
        {"its place", [](TimerComponent& timer, TextComponent&) { timer.x += 0.1; }, false},
        {"a minute less by hand", [](TimerComponent& timer, TextComponent&) { timer.adjust(-60); },
         false},
        {"paused", [](TimerComponent& timer, TextComponent&) { timer.pause(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson lesson;
        auto text = std::make_shared<TextComponent>("Starter");
        auto timer = std::make_shared<TimerComponent>(300);
        lesson.boards[0]->add(text);
        lesson.boards[0]->add(timer);
        lesson.add_board();
        lesson.go(0);
        timer->start();
        LessonHistory history(lesson);
        now += 10.0;
        c.change(*timer, *text);
        const Board* changed = lesson.boards[0].get();
        history.record(lesson, std::span(&changed, 1));
        now += c.later;
        const double live = timer->current_remaining();
        timer->tick();
        const bool running = timer->running;

        LessonPtr undone = history.undo(lesson);
        ASSERT_NE(undone, nullptr);
        EXPECT_EQ(dynamic_cast<TextComponent&>(*undone->boards[0]->components[0]).text, "Starter");
        auto& back = dynamic_cast<TimerComponent&>(*undone->boards[0]->components[1]);
        if (c.keeps_live_time) {
            EXPECT_EQ(back.running, running);
            EXPECT_DOUBLE_EQ(back.current_remaining(), live);
        } else {
            EXPECT_FALSE(back.running);
            EXPECT_DOUBLE_EQ(back.remaining_seconds, 300.0);
        }
        // Redone from the lesson undo handed back, the same holds the other way.
        now += 1.0;
        const double live_again = back.current_remaining();
        LessonPtr redone = history.redo(*undone);
        ASSERT_NE(redone, nullptr);
        auto& forth = dynamic_cast<TimerComponent&>(*redone->boards[0]->components[1]);
        if (c.keeps_live_time) {
            EXPECT_EQ(forth.running, running);
            EXPECT_DOUBLE_EQ(forth.current_remaining(), live_again);
        } else {
            EXPECT_FALSE(forth.running);
        }
    }
}

// On a busy machine the clock moves between any two readings of it, by as much as it likes. A text deleted beside a
// running timer is still no step of the timer's, however late each reading of its time falls.
TEST(HistoryTimers, ATimerLeftAloneKeepsRunningWhenTheClockMovesBetweenReadings) {
    ScopedSources restore;
    double now = 1000.0;
    double pause = 0.0;
    // The gaps between readings grow: 1 ms, 2 ms, 3 ms and on.
    sources().monotonic = [&now, &pause] { return now += (pause += 0.001); };
    Lesson lesson;
    auto text = std::make_shared<TextComponent>("Roots");
    auto timer = std::make_shared<TimerComponent>(300);
    lesson.boards[0]->add(text);
    lesson.boards[0]->add(timer);
    LessonHistory history(lesson);
    timer->start();
    history.record(lesson);
    lesson.boards[0]->components.erase(lesson.boards[0]->components.begin());
    const Board* changed = lesson.boards[0].get();
    history.record(lesson, std::span(&changed, 1));

    const LessonPtr undone = history.undo(lesson);
    ASSERT_NE(undone, nullptr);
    ASSERT_EQ(undone->boards[0]->components.size(), 2U);
    const auto* back = as_kind<TimerComponent>(undone->boards[0]->components[1].get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->running);
    // It goes on from the time the live timer has, gaining nothing from the undo.
    const double later = now + 60.0;
    EXPECT_NEAR(back->remaining_at(later), timer->remaining_at(later), 1e-9);
    EXPECT_LT(back->remaining_at(later), 300.0);
}

// Undone without the live lesson, or across a record whose timers are not known, every timer
// comes back as recorded.
TEST(HistoryTimers, WithoutTheLiveLessonEveryTimerComesBackStopped) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    Lesson lesson;
    auto timer = std::make_shared<TimerComponent>(300);
    lesson.boards[0]->add(timer);
    lesson.add_board();
    lesson.go(0);
    timer->start();
    LessonHistory history(lesson);
    now += 10.0;
    lesson.boards[1]->name = "Plenary";
    history.record(LessonForm(lesson));
    now += 10.0;
    const LessonPtr undone = history.undo(lesson);
    ASSERT_NE(undone, nullptr);
    EXPECT_FALSE(as_kind<TimerComponent>(undone->boards[0]->components[0])->running);
    history.redo();
    const LessonPtr plain = history.undo();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(as_kind<TimerComponent>(plain->boards[0]->components[0])->running);
}

TEST_F(HistoryFixture, ImageTextIsSharedNotCopied) {
    auto image = std::make_shared<ImageComponent>(std::string(4096, 'A'));
    lesson.boards[1]->add(image);
    const auto buffer = image->data_base64.buffer();
    LessonHistory history(lesson);
    edit("A");
    history.record(lesson);
    LessonPtr back = history.undo();
    const auto& restored = dynamic_cast<ImageComponent&>(*back->boards[1]->components[0]);
    EXPECT_EQ(restored.data_base64.buffer(), buffer);
    EXPECT_EQ(text_of(back), "Starter");

    // New image text is a change like any other.
    image->data_base64 = std::string(4096, 'B');
    history.record(lesson);
    EXPECT_FALSE(history.can_redo());
    history.undo();
    const LessonPtr redone = history.redo();
    const auto& again = dynamic_cast<ImageComponent&>(*redone->boards[1]->components[0]);
    EXPECT_EQ(again.data_base64.str(), std::string(4096, 'B'));
    // The same text under a new buffer is no change.
    image->data_base64 = std::string(4096, 'B');
    history.record(lesson);
    EXPECT_FALSE(history.can_redo());
    history.record(*history.undo());
    EXPECT_TRUE(history.can_redo());
}

}  // namespace
}  // namespace lumora
