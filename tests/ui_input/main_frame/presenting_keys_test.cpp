// Presenting with real keys and the real focus: the teacher is sent back to the component list,
// the pupil window and the console answer keys typed into them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "support/presenting_fixture.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora::testing {
namespace {

using F = MainFrame;

// Adds real key events to the shared presenting fixture. A test puts the focus somewhere with
// focus(), sends keys with press(), then reads the windows and the spoken sentences. The ASSERTs
// in these helpers end only the helper, so a test that depends on the focus checks it again
// itself.
struct PresentingKeysTest : PresentingTest {
    wxUIActionSimulator keys;

    void press(int key, int modifiers = wxMOD_NONE) {
        ASSERT_TRUE(key_handled(keys, key, modifiers)) << key;
    }
    // The window in front with the focus on the control, as a click would leave it.
    void focus(wxTopLevelWindow& window, wxWindow& control) {
        // The window is raised first because the simulated keys go to whichever window the display
        // has in front, not to a control named by the test.
        window.Raise();
        control.SetFocus();
        ASSERT_TRUE(focus_reached(&control));
    }
    // Counts exact matches over everything spoken, so a sentence said twice shows up, which
    // last_spoken() alone would miss.
    long said(const std::string& sentence) const {
        return std::count(spoken->begin(), spoken->end(), sentence);
    }
};

TEST_F(PresentingKeysTest, EveryPresentingCommandLeavesTheTeacherInTheComponentList) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    for (const char* label : {"Show / bring forward pupil view", "Window pupil view",
                              "Maximise pupil view", "Hide pupil view"}) {
        // The focus goes back to the board list each round. Without this the component list would
        // still have it from the round before, and a command that moved nothing would pass.
        focus(f, *f.board_list);
        command(label);
        EXPECT_TRUE(focus_reached(f.component_list));
    }
}

TEST_F(PresentingKeysTest, KeysTypedInThePupilWindowMoveThroughTheLesson) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    install({"Intro", "Starter", "Plenary"});
    command("Window pupil view");
    focus(*f.presentation, *f.presentation->canvas);
    ASSERT_EQ(wxWindow::FindFocus(), f.presentation->canvas);
    // The lesson starts on Intro, so one step forward gives board 2 of 3, and End then goes to
    // Plenary.
    press(WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_EQ(last_spoken(), "Showing board 2 of 3: Starter.");
    press(WXK_END);
    EXPECT_EQ(last_spoken(), "Showing last board: Plenary.");
    // The callbacks leave the focus where the teacher is.
    EXPECT_EQ(wxWindow::FindFocus(), f.presentation->canvas);
    press(WXK_ESCAPE);
    EXPECT_FALSE(f.presentation->IsShown());
    // The last sentence is still the one from End: hiding the window by Escape adds none after it.
    EXPECT_EQ(last_spoken(), "Showing last board: Plenary.");
}

TEST_F(PresentingKeysTest, EscapeInTheNotesBoxHidesTheConsoleBackToTheComponentList) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    command("Private presenter console");
    PresenterConsole& console = *f.presenter_console;
    focus(console, *console.notes);
    ASSERT_EQ(wxWindow::FindFocus(), console.notes);
    press(WXK_ESCAPE);
    EXPECT_FALSE(console.IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    EXPECT_EQ(said("Private presenter console hidden."), 1);
    // Escape must act on the console without leaving a character in the notes.
    EXPECT_EQ(console.notes->GetValue(), "");
}

TEST_F(PresentingKeysTest, TheConsoleCommandHidesBackToTheComponentListFromAnywhere) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    focus(f, *f.board_list);
    command("Private presenter console");
    // The same command toggles: the first call opens the console, the second hides it.
    command("Private presenter console");
    EXPECT_TRUE(focus_reached(f.component_list));
}

TEST_F(PresentingKeysTest, NotesTypedAndTabbedAwayFromSurviveTheRefreshesAndAreSaved) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    // Set before the console opens, so that the notes box starts from this text.
    f.board->teacher_notes = "Homework";
    command("Private presenter console");
    PresenterConsole& console = *f.presenter_console;
    focus(console, *console.notes);
    // Typing starts after the existing text, giving "Homework check"; a caret at the start would
    // put the new words first.
    console.notes->SetInsertionPointEnd();
    for (const char c : std::string(" check")) {
        press(c);
    }
    press(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), console.save_button);
    // The poll handler is called directly with a made-up event, so four refreshes run without
    // waiting for the real timer. The notes box has lost the focus by now and its text is not yet
    // saved, which is when a refresh could overwrite it.
    wxTimerEvent tick(*f.teacher_timer);
    for (int i = 0; i < 4; ++i) {
        f.on_teacher_timer_poll(tick);
    }
    EXPECT_EQ(console.notes->GetValue(), "Homework check");
    // The focus is still on the save button after the Tab, so Space presses it.
    press(WXK_SPACE);
    EXPECT_EQ(f.board->teacher_notes, "Homework check");
    EXPECT_EQ(last_spoken(), "Private teacher notes saved.");
}

}  // namespace
}  // namespace lumora::testing
