#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "core/sources.h"
#include "support/presenting_fixture.h"
#include "ui/presentation/presenter_console.h"

namespace lumora::testing {
namespace {

using F = MainFrame;

struct PresenterNotesTest : PresentingTest {
    PresenterConsole& console() { return *frame->presenter_console; }

    void open_console(const std::vector<std::string>& names) {
        make_frame_on(TWO_DISPLAYS);
        install(names);
        frame->lesson->boards[0]->teacher_notes = "Ask about homework.";
        frame->lesson->boards[1]->teacher_notes = "Hand out sheets.";
        frame->history->reset(*frame->lesson);
        show_console();
    }
    // The console command shows the console with the focus in its notes box; these tests type
    // with the focus elsewhere, as it is after Tab to the button.
    void show_console() {
        command(&F::on_presenter_console);
        console().save_button->SetFocus();
        settle();
    }
    // SetValue sends the text event that typing sends.
    void type(const std::string& text) { console().notes->SetValue(wxString::FromUTF8(text)); }
    void press_save() {
        wxCommandEvent event(wxEVT_BUTTON, console().save_button->GetId());
        event.SetEventObject(console().save_button);
        console().save_button->GetEventHandler()->ProcessEvent(event);
        settle();
    }
    void poll() {
        wxTimerEvent tick(*frame->teacher_timer);
        frame->on_teacher_timer_poll(tick);
    }
    std::string summary() { return console().summary->GetValue().utf8_string(); }
};

TEST_F(PresenterNotesTest, TheCommandMakesHidesAndShowsTheSameConsole) {
    open_console({"Intro", "Starter"});
    ASSERT_TRUE(frame->presenter_console);
    PresenterConsole* first = frame->presenter_console.get();
    EXPECT_EQ(first->GetParent(), frame);
    EXPECT_EQ(first->announcer, frame->announcer.get());
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->notes->GetValue(), "Ask about homework.");
    EXPECT_EQ(last_spoken(), "Private presenter console shown. Press F6 or Escape to hide it.");
    command(&F::on_presenter_console);
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(last_spoken(), "Private presenter console hidden.");
    command(&F::on_presenter_console);
    EXPECT_EQ(frame->presenter_console.get(), first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(last_spoken(), "Private presenter console shown. Press F6 or Escape to hide it.");
}

TEST_F(PresenterNotesTest, AfterTheCloseBoxANewConsoleShowsTheStoredNotes) {
    open_console({"Intro", "Starter"});
    type("typed, never saved");
    wxWeakRef<PresenterConsole> closed = frame->presenter_console.get();
    ASSERT_TRUE(closed->Close());
    // Awaiting deletion until the next idle time, it already counts as gone.
    ASSERT_TRUE(closed);
    show_console();
    ASSERT_TRUE(frame->presenter_console);
    EXPECT_NE(frame->presenter_console.get(), closed.get());
    settle();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(console().IsShown());
    EXPECT_EQ(console().notes->GetValue(), "Ask about homework.");
    // Nothing reaches the destroyed window: refreshes go to the new one.
    frame->switch_board(1);
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
}

TEST_F(PresenterNotesTest, SavingChangedNotesIsOneUndoStepAndMarksTheTitle) {
    open_console({"Intro", "Starter"});
    type("Ask about homework.\nThen the quiz.");
    press_save();
    EXPECT_EQ(frame->board->teacher_notes, "Ask about homework.\nThen the quiz.");
    EXPECT_EQ(last_spoken(), "Private teacher notes saved.");
    EXPECT_TRUE(frame->GetTitle().StartsWith("* "));
    ASSERT_TRUE(frame->history->can_undo());
    EXPECT_EQ(frame->history->undo()->boards[0]->teacher_notes, "Ask about homework.");
    EXPECT_FALSE(frame->history->can_undo());
}

TEST_F(PresenterNotesTest, SavingTheStoredNotesAgainDoesNothing) {
    open_console({"Intro", "Starter"});
    const std::size_t said = spoken->size();
    press_save();
    type("Ask about homework.");
    press_save();
    EXPECT_EQ(spoken->size(), said);
    EXPECT_FALSE(frame->history->can_undo());
    EXPECT_FALSE(frame->GetTitle().StartsWith("* "));
}

TEST_F(PresenterNotesTest, AnEmptyBoxClearsTheNotes) {
    open_console({"Intro", "Starter"});
    type("");
    press_save();
    EXPECT_EQ(frame->board->teacher_notes, "");
    EXPECT_EQ(last_spoken(), "Private teacher notes saved.");
}

TEST_F(PresenterNotesTest, NotesTypedBeforeABoardChangeGoToTheBoardTypedFor) {
    open_console({"Intro", "Starter", "Plenary"});
    command(&F::on_present);
    type("Homework first, then the quiz.");
    EXPECT_FALSE(pupil_key(WXK_PAGEDOWN));
    ASSERT_EQ(frame->lesson->current_index, 1);
    EXPECT_EQ(console().notes->GetValue(), "Homework first, then the quiz.");
    press_save();
    EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Homework first, then the quiz.");
    EXPECT_EQ(frame->lesson->boards[1]->teacher_notes, "Hand out sheets.");
    EXPECT_EQ(last_spoken(), "Private teacher notes saved.");
    // Saved, the box follows the current board again.
    poll();
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
}

TEST_F(PresenterNotesTest, NotesForABoardNoLongerInTheLessonGoToTheCurrentBoard) {
    open_console({"Intro", "Starter"});
    type("Kept whatever happens.");
    // Undo or open gives the lesson new boards.
    frame->lesson = Lesson::from_dict(frame->lesson->to_dict());
    frame->board = frame->lesson->current_board_ptr();
    press_save();
    EXPECT_EQ(frame->board->teacher_notes, "Kept whatever happens.");
}

TEST_F(PresenterNotesTest, AHiddenConsoleKeepsItsTypingAndAnUntouchedOneFollowsTheBoard) {
    open_console({"Intro", "Starter"});
    type("Half a thought");
    command(&F::on_presenter_console);
    ASSERT_FALSE(console().IsShown());
    frame->switch_board(1);
    EXPECT_EQ(console().notes->GetValue(), "Half a thought");
    EXPECT_TRUE(summary().starts_with("Current board: 2 of 2 - Starter"));
    show_console();
    EXPECT_EQ(console().notes->GetValue(), "Half a thought");
    press_save();
    EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Half a thought");

    frame->switch_board(0);
    EXPECT_EQ(console().notes->GetValue(), "Half a thought");
    frame->switch_board(1);
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
}

TEST_F(PresenterNotesTest, ThePollRefreshesAShownConsoleOnly) {
    ScopedSources saved;
    double now = 100.0;
    sources().monotonic = [&now] { return now; };
    open_console({"Intro", "Starter"});
    frame->board->add(std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 120}, {"running", true}, {"visual_style", "digital"}}));
    frame->refresh_components(false);
    EXPECT_NE(summary().find("Timer 1: 2:00, running, style digital."), std::string::npos);
    now += 30;
    poll();
    EXPECT_NE(summary().find("Timer 1: 1:30, running, style digital."), std::string::npos);
    command(&F::on_presenter_console);
    now += 30;
    poll();
    EXPECT_NE(summary().find("Timer 1: 1:30, running, style digital."), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
