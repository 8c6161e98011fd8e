#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "support/presenting_fixture.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora::testing {
namespace {

using F = MainFrame;

int pupil_windows() {
    return static_cast<int>(std::count_if(
        wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
        [](wxWindow* w) { return dynamic_cast<PresentationFrame*>(w) && !w->IsBeingDeleted(); }));
}

const std::string F5_TWO_DISPLAYS =
    "Live presentation opened on board 1 of 1. Pupil board is live fullscreen on display 2. The "
    "pupil board preserves a 16 by 9 canvas. F5 brings the pupil view forward. Shift F5 hides it.";

TEST_F(PresentingTest, F5WithTwoDisplaysGoesFullScreenOnTheOtherDisplayOnce) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    ASSERT_FALSE(f.presentation);
    command("Show / bring forward pupil view");
    ASSERT_TRUE(f.presentation);
    PresentationFrame* pupil = f.presentation.get();
    EXPECT_EQ(pupil->GetParent(), nullptr);
    EXPECT_TRUE(pupil->IsShown());
    EXPECT_TRUE(pupil->IsFullScreen());
    EXPECT_EQ(pupil->display_index, 1);
    EXPECT_EQ(pupil->canvas->board(), f.board);
    EXPECT_FALSE(pupil->adapt_to_display);
    EXPECT_EQ(last_spoken(), F5_TWO_DISPLAYS);
    EXPECT_EQ(status_text(), F5_TWO_DISPLAYS);

    command("Show / bring forward pupil view");
    EXPECT_EQ(f.presentation.get(), pupil);
    EXPECT_EQ(pupil_windows(), 1);
    EXPECT_TRUE(pupil->IsFullScreen());
    EXPECT_EQ(pupil->display_index, 1);
    EXPECT_EQ(last_spoken(), F5_TWO_DISPLAYS);
    EXPECT_EQ(spoken->size(), 3u);  // the ready sentence and two full F5 sentences
}

TEST_F(PresentingTest, F5WithOneDisplayMaximisesForRehearsal) {
    auto& f = make_frame_on(ONE_DISPLAY);
    install({"Intro", "Starter"}, 1);
    command("Show / bring forward pupil view");
    ASSERT_TRUE(f.presentation);
    EXPECT_TRUE(f.presentation->IsShown());
    EXPECT_FALSE(f.presentation->IsFullScreen());
    EXPECT_EQ(f.presentation->display_index, 0);
    EXPECT_EQ(f.presentation->canvas->board(), f.lesson->boards[1]);
    EXPECT_EQ(last_spoken(),
              "Live presentation opened on board 2 of 2. Pupil board is live maximised on the "
              "only display. The focus stays in the teacher's component list. The pupil board "
              "preserves a 16 by 9 canvas. F5 brings the pupil view forward. Shift F5 hides it.");
    // What the sentence says of the focus is where the command left it.
    EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow*>(f.component_list));
}

TEST_F(PresentingTest, MaximiseAndWindowMakeThePupilWindowOnTheResolvedDisplay) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    command("Maximise pupil view");
    ASSERT_TRUE(f.presentation);
    EXPECT_TRUE(f.presentation->IsShown());
    EXPECT_FALSE(f.presentation->IsFullScreen());
    EXPECT_EQ(f.presentation->display_index, 1);
    EXPECT_EQ(last_spoken(),
              "Pupil view maximised. The focus stays in the teacher's component list.");
    EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow*>(f.component_list));
    command("Show / bring forward pupil view");
    command("Window pupil view");
    EXPECT_EQ(pupil_windows(), 1);
    EXPECT_FALSE(f.presentation->IsFullScreen());
    // The display may still be answering the maximised size's requests: the window is looked
    // at once its answer to the windowed size has come, and again after what follows it. With
    // no window manager to take the full screen, the toolkit made it itself, one pixel past the
    // screen each way, and a late answer to that size may pass through before the windowed
    // size comes back: what is looked at is where the window comes to rest.
    const wxRect windowed(2099, 101, 921, 518);
    EXPECT_TRUE(testing::settled_when([&] { return f.presentation->GetRect() == windowed; }));
    testing::settle();
    EXPECT_TRUE(testing::settled_when([&] { return f.presentation->GetRect() == windowed; }))
        << ::testing::PrintToString(f.presentation->GetRect());
    EXPECT_EQ(last_spoken(),
              "Pupil view changed to a resizable window. Teacher editor remains live.");
}

TEST_F(PresentingTest, HidingTwiceHidesThenSaysItIsNotShown) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    command("Hide pupil view");
    EXPECT_FALSE(f.presentation);
    EXPECT_EQ(last_spoken(), "Pupil view is not currently shown.");
    command("Show / bring forward pupil view");
    command("Hide pupil view");
    ASSERT_TRUE(f.presentation);
    EXPECT_FALSE(f.presentation->IsShown());
    EXPECT_FALSE(f.presentation->IsFullScreen());
    EXPECT_EQ(last_spoken(), "Pupil view hidden. Teacher editor remains open.");
    command("Hide pupil view");
    EXPECT_EQ(last_spoken(), "Pupil view is not currently shown.");
    EXPECT_TRUE(f.presentation);
}

TEST_F(PresentingTest, PupilKeysMoveThroughTheLessonWithoutAnUndoStep) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    install({"Intro", "Starter", "Plenary"});
    command("Show / bring forward pupil view");
    const std::vector<std::pair<int, std::string>> steps = {
        {WXK_HOME, "Showing first board: Intro."},
        {WXK_PAGEUP, "First board."},
        {WXK_PAGEDOWN, "Showing board 2 of 3: Starter."},
        {WXK_SPACE, "Showing board 3 of 3: Plenary."},
        {WXK_RIGHT, "Last board."},
        {WXK_LEFT, "Showing board 2 of 3: Starter."},
        {WXK_END, "Showing last board: Plenary."},
        {WXK_END, "Showing last board: Plenary."},
        {WXK_BACK, "Showing board 2 of 3: Starter."},
    };
    for (const auto& [key, sentence] : steps) {
        SCOPED_TRACE(sentence);
        const std::size_t before = spoken->size();
        EXPECT_FALSE(pupil_key(key));
        EXPECT_EQ(spoken->size(), before + 1);
        EXPECT_EQ(last_spoken(), sentence);
        EXPECT_EQ(f.presentation->canvas->board(), f.board);
        EXPECT_EQ(f.preview->board(), f.board);
    }
    EXPECT_EQ(f.lesson->current_index, 1);
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_TRUE(f.presentation->IsShown());
}

TEST_F(PresentingTest, AHiddenPupilWindowAndConsoleFollowEveryBoardChange) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    install({"Intro", "Starter", "Plenary"});
    command("Show / bring forward pupil view");
    command("Hide pupil view");
    command("Private presenter console");
    command("Private presenter console");
    ASSERT_FALSE(f.presentation->IsShown());
    ASSERT_FALSE(f.presenter_console->IsShown());
    f.switch_board(2);
    EXPECT_EQ(f.presentation->canvas->board(), f.lesson->boards[2]);
    EXPECT_TRUE(f.presenter_console->summary->GetValue().StartsWith(
        "Current board: 3 of 3 - Plenary\nNext board: No next board"));
    // A command's refresh of the component list pushes the changed board too.
    f.board = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Replacement");
    f.lesson->boards[2] = f.board;
    f.refresh_components(false);
    EXPECT_EQ(f.presentation->canvas->board(), f.board);
    EXPECT_TRUE(f.presenter_console->summary->GetValue().StartsWith(
        "Current board: 3 of 3 - Replacement"));
}

// Shown, the pupil canvas is measured as it is, in whatever size; hidden, at the size it has
// when the pupil window fills the pupil display (the one chosen), in the board's shape or the
// display's. (Without a window manager full screen covers the test display's one screen, not
// the stand-in display: the maximised window is the one that fills it here.)
TEST_F(PresentingTest, ThePupilCanvasIsTheSurfacePupilsSeeShownOrHidden) {
    struct Case {
        const char* what;
        std::vector<wxRect> displays;
        std::int64_t chosen;
        bool adapt;
    };
    const std::vector<Case> cases = {
        {"the display other than the teacher's", TWO_DISPLAYS, -1, false},
        {"adapted to the display's shape", {wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1024, 768)}, -1, true},
        {"the chosen display", {wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 720),
                                wxRect(3200, 0, 800, 600)}, 2, false},
        {"the only display", ONE_DISPLAY, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = make_frame_on(c.displays);
        f.settings->set_presentation_display_index(c.chosen);
        f.settings->set_adapt_board_to_display(c.adapt);
        const wxSize hidden = f.analysis_surface().size;
        command("Maximise pupil view");
        ASSERT_TRUE(f.presentation->IsShown());
        EXPECT_EQ(hidden, f.presentation->canvas->GetClientSize());
        EXPECT_NE(hidden, f.preview->GetClientSize());
        command("Window pupil view");
        EXPECT_EQ(f.analysis_surface().size, f.presentation->canvas->GetClientSize());
        EXPECT_NE(f.analysis_surface().size, hidden);
        command("Hide pupil view");
        EXPECT_EQ(f.analysis_surface().size, hidden);
        TearDown();
    }
}

// On the only display F5 maximises the pupil window: its frame fills what the desktop's panels
// leave, and its title bar and borders take their part of that, so while hidden the checks
// measure no more than the client that leaves. With several displays it goes full screen over
// the panels and beneath no frame.
TEST_F(PresentingTest, HiddenTheChecksMeasureTheClientF5WillGive) {
    struct Case {
        const char* what;
        std::vector<wxRect> displays;
        std::vector<wxRect> work_areas;
        wxSize frame;
        bool adapt;
        wxSize expected;
    };
    const std::vector<Case> cases = {
        // 1886 by 1061 left under the title bar, and the 16:9 box in it.
        {"one display", ONE_DISPLAY, {}, wxSize(34, 19), false, wxSize(1886, 1060)},
        // 1886 by 1021 left under a panel and the title bar.
        {"one display with a panel", ONE_DISPLAY, {wxRect(0, 34, 1920, 1046)}, wxSize(34, 25),
         false, wxSize(1815, 1021)},
        {"adapted to the client's shape", ONE_DISPLAY, {wxRect(0, 34, 1920, 1046)},
         wxSize(34, 25), true, wxSize(1886, 1021)},
        {"full screen on the second display", TWO_DISPLAYS,
         {wxRect(0, 34, 1920, 1046), wxRect(1920, 30, 1280, 690)}, wxSize(34, 25), false,
         wxSize(1280, 720)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = make_frame_on(c.displays);
        auto& fake = static_cast<FakeDisplays&>(*displays);
        fake.work_areas = c.work_areas;
        fake.frame = c.frame;
        f.settings->set_adapt_board_to_display(c.adapt);
        EXPECT_EQ(f.analysis_surface().size, c.expected);
        TearDown();
    }
}

TEST_F(PresentingTest, ClosingTheMainWindowTakesTheFullScreenPupilWindowWithIt) {
    auto& f = make_frame_on(TWO_DISPLAYS);
    command("Show / bring forward pupil view");
    ASSERT_TRUE(f.presentation->IsFullScreen());
    wxWeakRef<MainFrame> main = &f;
    wxWeakRef<PresentationFrame> pupil = f.presentation.get();
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.presentation);
    settle();
    frame = nullptr;  // gone with the close, nothing left for the teardown
    EXPECT_FALSE(main);
    EXPECT_FALSE(pupil);
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_EQ(std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                            [](wxWindow* w) { return !w->IsBeingDeleted(); }),
              0);
}

}  // namespace
}  // namespace lumora::testing
