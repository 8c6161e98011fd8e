#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "core/sources.h"
#include "support/settle.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {
namespace {

using testing::settle;

class ConsoleKeys : public ::testing::Test {
protected:
    ConsoleKeys() {
        console = new PresenterConsole(nullptr);
        console->update_lesson(lesson);
        console->Show();
        console->Raise();
        settle();
    }
    ~ConsoleKeys() override {
        delete console;
        settle();
    }

    // A running timer on the first board, on a clock the test moves.
    void run_a_timer() {
        sources().monotonic = [this] { return now; };
        intro->components.push_back(std::make_shared<TimerComponent>(
            Fields{{"duration_seconds", 300}, {"remaining_seconds", 300}, {"running", true}}));
        console->update_lesson(lesson);
    }

    ScopedSources restore;
    double now = 1000.0;
    PresenterConsole* console;
    BoardPtr intro = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Intro", "Homework");
    BoardPtr starter = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Starter", "Sheets");
    Lesson lesson{{intro, starter}};
};

TEST_F(ConsoleKeys, TheFocusedNotesBoxIsLeftAloneAndAnUnfocusedOneFollowsTheBoard) {
    console->notes->SetFocus();
    ASSERT_TRUE(testing::focus_reached(console->notes));
    ASSERT_TRUE(console->notes->HasFocus());
    lesson.current_index = 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Homework");
    EXPECT_TRUE(console->summary->GetValue().StartsWith("Current board: 2 of 2 - Starter"));
    console->save_button->SetFocus();
    ASSERT_TRUE(testing::focus_reached(console->save_button));
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Sheets");
    EXPECT_EQ(console->notes_board, starter);
}

// Down from the first line, one line a key, while a running timer rewrites the summary between
// the keys as the console's refresh does: the fifth line reached is the timer's own.
TEST_F(ConsoleKeys, DownReachesTheTimersLineWhileATimerRuns) {
    run_a_timer();
    console->summary->SetFocus();
    ASSERT_TRUE(testing::focus_reached(console->summary));
    console->summary->SetInsertionPoint(0);
    const auto line_of_caret = [this] {
        long column = 0;
        long line = 0;
        console->summary->PositionToXY(console->summary->GetInsertionPoint(), &column, &line);
        return line;
    };
    // Keys from the display, through the X test extension.
    wxUIActionSimulator keys;
    for (long line = 1; line <= 4; ++line) {
        keys.Char(WXK_DOWN);
        ASSERT_TRUE(testing::settled_when([&] { return line_of_caret() == line; }))
            << "after Down " << line << " the caret is on line " << line_of_caret();
        now += 1;
        console->update_lesson(lesson);
        EXPECT_EQ(line_of_caret(), line);
    }
    EXPECT_EQ(console->summary->GetLineText(line_of_caret()),
              "Timer 1: 4:56, running, style sand.");
}

// A tick that comes as the summary takes the focus (the teacher's Shift+Tab, read by a busy
// program just before its timer): the summary is rewritten only at the program's next idle
// time, after the toolkit has told screen readers of the focus, whose reading a caret moved
// first would silence.
TEST_F(ConsoleKeys, ATickAsTheSummaryTakesTheFocusWaitsUntilTheFocusHasBeenTold) {
    run_a_timer();
    console->notes->SetFocus();
    ASSERT_TRUE(testing::focus_reached(console->notes));
    console->summary->SetFocus();
    ASSERT_TRUE(console->summary->HasFocus());
    const wxString before = console->summary->GetValue();
    now += 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->summary->GetValue(), before);
    settle();
    EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(lesson)));
    EXPECT_NE(console->summary->GetValue(), before);
    // Once there, every tick is written at once.
    now += 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(lesson)));
}

}  // namespace
}  // namespace lumora
