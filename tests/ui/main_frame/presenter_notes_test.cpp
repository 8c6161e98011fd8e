/*
 * Drives the main frame's private presenter console with commands, key events and button events,
 * and checks where the text in its notes box ends up: in the lesson's boards, the undo history,
 * the window title and the spoken sentences. Each test first gives two boards known notes and
 * takes that lesson as the start of the undo history. It then types and saves, either by the
 * button or by hiding, closing or changing board, or it leaves the box untouched to show that
 * nothing is written. Many checks rest on the order of the spoken sentences, because the save must
 * come before whatever set it off.
 */
#include <algorithm>
#include <functional>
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
    // Looks the console up on each call, because closing it and showing it again puts another
    // window in its place. One must exist: call open_console first.
    PresenterConsole& console() { return *frame->presenter_console; }

    // Needs at least two names, since boards 0 and 1 are given notes. A third board keeps what
    // install gave it.
    void open_console(const std::vector<std::string>& names) {
        make_frame_on(TWO_DISPLAYS);
        install(names);
        frame->lesson->boards[0]->teacher_notes = "Ask about homework.";
        frame->lesson->boards[1]->teacher_notes = "Hand out sheets.";
        // Comes after the notes are written, so they belong to the starting state: nothing can be
        // undone yet, and undoing one save gives "Ask about homework." again.
        frame->history->reset(*frame->lesson);
        show_console();
    }
    // The console command shows the console with the focus in its notes box; these tests type
    // with the focus elsewhere, as it is after Tab to the button.
    void show_console() {
        // The command is a toggle, so call this only while the console is hidden or gone; on a
        // shown console it would hide it.
        command("Private presenter console");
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
    // Calls the timer's handler directly, so a test decides when a poll happens and never waits
    // for real time.
    void poll() {
        wxTimerEvent tick(*frame->teacher_timer);
        frame->on_teacher_timer_poll(tick);
    }
    std::string summary() { return console().summary->GetValue().utf8_string(); }
};

TEST_F(PresenterNotesTest, TheCommandMakesHidesAndShowsTheSameConsole) {
    open_console({"Intro", "Starter"});
    ASSERT_TRUE(frame->presenter_console);
    // A plain pointer is enough here: hiding keeps the window alive, and the later comparison
    // shows that the second showing reuses it.
    PresenterConsole* first = frame->presenter_console.get();
    EXPECT_EQ(first->GetParent(), frame);
    EXPECT_EQ(first->announcer, frame->announcer.get());
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->notes->GetValue(), "Ask about homework.");
    EXPECT_EQ(last_spoken(), "Private presenter console shown. Press F6 or Escape to hide it.");
    command("Private presenter console");
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(last_spoken(), "Private presenter console hidden.");
    command("Private presenter console");
    EXPECT_EQ(frame->presenter_console.get(), first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(last_spoken(), "Private presenter console shown. Press F6 or Escape to hide it.");
}

TEST_F(PresenterNotesTest, AfterTheCloseBoxANewConsoleShowsTheStoredNotes) {
    open_console({"Intro", "Starter"});
    type("typed, then the console closed");
    // The weak reference turns null when the window is destroyed, which tells a window awaiting
    // deletion from one that is gone.
    wxWeakRef<PresenterConsole> closed = frame->presenter_console.get();
    ASSERT_TRUE(closed->Close());
    // Awaiting deletion until the next idle time, it already counts as gone.
    ASSERT_TRUE(closed);
    // The command runs with no settle after the close, so it has to make a new console and not
    // toggle the closed one.
    show_console();
    ASSERT_TRUE(frame->presenter_console);
    EXPECT_NE(frame->presenter_console.get(), closed.get());
    settle();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(console().IsShown());
    // Save was never pressed: the close itself stored the text, and the new console read it back
    // from the lesson.
    EXPECT_EQ(console().notes->GetValue(), "typed, then the console closed");
    // Nothing reaches the destroyed window: refreshes go to the new one.
    frame->switch_board(1);
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
}

// However the console goes out of the teacher's way, or the board beside it changes, what was
// typed in it is in the lesson as the Save button would have put it there.
TEST_F(PresenterNotesTest, TypedNotesAreKeptWhenTheConsoleGoesOrTheBoardChanges) {
    // The inner lambda calls console() only when it is run, because no console exists yet while
    // the table is built. It copies the key, which would otherwise be gone by then. A char hook
    // event travels up through the parent windows, so one sent to the notes box can be handled by
    // the console.
    const auto console_key = [this](int key) {
        return [this, key] {
            wxKeyEvent event(wxEVT_CHAR_HOOK);
            event.m_keyCode = key;
            event.SetEventObject(console().notes);
            console().notes->GetEventHandler()->ProcessEvent(event);
            settle();
        };
    };
    const struct {
        const char* way;
        std::function<void()> go;
        // Null where nothing is checked beyond the save sentence.
        const char* after;  // what is said once the notes are saved
    } ways[] = {
        {"F6 in the main window", [this] { command("Private presenter console"); },
         "Private presenter console hidden."},
        {"F6 in the console", console_key(WXK_F6), "Private presenter console hidden."},
        {"Escape in the console", console_key(WXK_ESCAPE), "Private presenter console hidden."},
        {"the close box", [this] { ASSERT_TRUE(console().Close()); settle(); }, nullptr},
        {"a board change", [this] { frame->switch_board(1); }, nullptr},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        open_console({"Intro", "Starter"});
        type("Homework first, then the quiz.");
        // The count before the action is also the index of the first sentence after it. With 3
        // sentences already spoken, the save must be number 3 and the way's own sentence number 4,
        // making 5 in all.
        const std::size_t said = spoken->size();
        w.go();
        EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Homework first, then the quiz.");
        EXPECT_EQ(frame->lesson->boards[1]->teacher_notes, "Hand out sheets.");
        ASSERT_GT(spoken->size(), said);
        EXPECT_EQ(spoken->at(said), "Private teacher notes saved.");
        if (w.after) {
            ASSERT_EQ(spoken->size(), said + 2);
            EXPECT_EQ(spoken->at(said + 1), w.after);
        }
        EXPECT_TRUE(frame->GetTitle().StartsWith("* "));
        ASSERT_TRUE(frame->history->can_undo());
        // Undo is used only to look at the earlier lesson it returns; the frame keeps its own. It
        // also uses up the step, so the next check proves that there was just one.
        EXPECT_EQ(frame->history->undo()->boards[0]->teacher_notes, "Ask about homework.");
        EXPECT_FALSE(frame->history->can_undo());
        // Ends this round's frame before open_console makes the next. The test framework calls
        // TearDown once more after the last round, so it has to stand being run twice.
        TearDown();
    }
}

// Closing the main window, or opening another lesson, asks about the unsaved lesson with the
// typed notes in it.
TEST_F(PresenterNotesTest, TypedNotesCountAsUnsavedWorkWhenTheLessonGoes) {
    open_console({"Intro", "Starter"});
    type("Not lost with the window.");
    // The answer is set before the close, which asks its question and returns within the one call.
    // Cancel keeps the frame open for the second half of the test.
    prompter->answer_message(wxCANCEL);
    EXPECT_FALSE(frame->Close());
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "This lesson has unsaved changes. Save before closing?");
    // The notes are already in the lesson although the close was cancelled: they are stored before
    // the question is asked.
    EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Not lost with the window.");

    type("Not lost with the lesson either.");
    prompter->answer_message(wxNO);
    command("New lesson");
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].text,
              "Creating a new lesson will replace the current unsaved lesson. Continue?");
    EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Not lost with the lesson either.");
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
    // This press follows a text event, unlike the first, so it is the equality with the stored
    // notes that makes the save do nothing, not the lack of typing.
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
    // The pupil window has to exist before pupil_key can send it a key.
    command("Show / bring forward pupil view");
    type("Homework first, then the quiz.");
    const std::size_t said = spoken->size();
    EXPECT_FALSE(pupil_key(WXK_PAGEDOWN));
    ASSERT_EQ(frame->lesson->current_index, 1);
    EXPECT_EQ(frame->lesson->boards[0]->teacher_notes, "Homework first, then the quiz.");
    EXPECT_EQ(frame->lesson->boards[1]->teacher_notes, "Hand out sheets.");
    // Saved before the board changed: the box follows the new board at once.
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
    ASSERT_EQ(spoken->size(), said + 2);
    EXPECT_EQ(spoken->at(said), "Private teacher notes saved.");
    EXPECT_TRUE(spoken->at(said + 1).find("Starter") != std::string::npos) << spoken->at(said + 1);
}

TEST_F(PresenterNotesTest, NotesForABoardNoLongerInTheLessonGoToTheCurrentBoard) {
    open_console({"Intro", "Starter"});
    type("Kept whatever happens.");
    // Undo or open gives the lesson new boards.
    frame->lesson = Lesson::from_dict(frame->lesson->to_dict());
    // The rebuilt lesson holds new board objects, so the board typed for is no longer among them.
    // The frame's current board must be moved along too, or the last check would read a board
    // outside the lesson.
    frame->board = frame->lesson->current_board_ptr();
    press_save();
    EXPECT_EQ(frame->board->teacher_notes, "Kept whatever happens.");
}

TEST_F(PresenterNotesTest, AnUntouchedConsoleSavesNothingAndFollowsTheBoard) {
    open_console({"Intro", "Starter"});
    command("Private presenter console");
    ASSERT_FALSE(console().IsShown());
    EXPECT_EQ(last_spoken(), "Private presenter console hidden.");
    // Changed while the console was hidden: the untouched box never writes its old text back.
    frame->lesson->boards[0]->teacher_notes = "Changed in the notes dialog.";
    frame->switch_board(1);
    EXPECT_EQ(console().notes->GetValue(), "Hand out sheets.");
    show_console();
    frame->switch_board(0);
    EXPECT_EQ(console().notes->GetValue(), "Changed in the notes dialog.");
    EXPECT_FALSE(frame->history->can_undo());
    // Counts over everything spoken, so a save at any step fails the test, not just one at the
    // end.
    EXPECT_EQ(std::count(spoken->begin(), spoken->end(), "Private teacher notes saved."), 0);
}

TEST_F(PresenterNotesTest, ThePollRefreshesAShownConsoleOnly) {
    ScopedSources saved;
    double now = 100.0;
    // Replaces the clock before the frame is made. The lambda refers to the local variable, so
    // adding to it moves time on.
    sources().monotonic = [&now] { return now; };
    open_console({"Intro", "Starter"});
    frame->board->add(std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 120}, {"running", true}, {"visual_style", "digital"}}));
    // The timer was added straight to the board, so the console shows it only after this refresh.
    frame->refresh_components(false);
    EXPECT_NE(summary().find("Timer 1: 2:00, running, style digital."), std::string::npos);
    now += 30;
    poll();
    // 30 of the 120 seconds have passed, which leaves 90, shown as 1:30.
    EXPECT_NE(summary().find("Timer 1: 1:30, running, style digital."), std::string::npos);
    command("Private presenter console");
    now += 30;
    poll();
    // By now 60 seconds are left, so a refresh would have written 1:00. The old 1:30 shows that
    // the poll passed over the hidden console.
    EXPECT_NE(summary().find("Timer 1: 1:30, running, style digital."), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
