/*
 * Checks the commands that tell the teacher how the board looks to pupils: the visibility check,
 * the unasked warning, and the descriptions of a board or a component. Expected sentences are
 * mostly built by calling the same services on the frame's analysis surface, so the tests fix the
 * wording and leave the measuring to the services. The last test sets up a separate pupil display
 * and shows that its canvas, and not the editor preview, decides the answer, even while the pupil
 * window is hidden.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/access/describe.h"
#include "services/access/visibility.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/presenting_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

struct VisibilityCommandsTest : MainFrameTest {
    // A component wholly off the board: one problem of its own, no overlap.
    static ComponentPtr off_board(double y = 0.05) {
        // x is a fraction of the board's width, so 1.5 starts half a board beyond the right edge.
        return std::make_shared<ClockComponent>(Fields{{"x", 1.5}, {"y", y}, {"width", 0.2}});
    }

    TestMainFrame& frame_with(std::vector<ComponentPtr> components) {
        auto& f = make_frame();
        for (auto& c : components) {
            f.board->add(c);
        }
        f.refresh_components(false);
        // Cleared after the set-up, so the tests can count sentences from zero.
        spoken->clear();
        return f;
    }
    // Runs the check again on each call, on the surface the frame itself uses, so it follows
    // components added since the last one.
    std::vector<VisibilityIssue> issues() {
        AnalysisSurface surface = frame->analysis_surface();
        return check_board(surface.measurer, *frame->board, surface.size);
    }
};

TEST_F(VisibilityCommandsTest, TheCheckCountsTheProblems) {
    auto& f = frame_with({});
    choose(f, f.id_visibility);
    EXPECT_EQ(spoken->back(), "Board visibility check: everything fits on screen.");
    f.board->add(off_board());
    choose(f, f.id_visibility);
    auto found = issues();
    // Stops the test before `found[0]` is read from an empty list.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(spoken->back(), "Board visibility check: 1 problem. " + found[0].message);
    // The different y keeps this clock off the first one, so the count is two problems and not
    // three with an overlap.
    f.board->add(off_board(0.6));
    choose(f, f.id_visibility);
    found = issues();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(spoken->back(), "Board visibility check: 2 problems. " + found[0].message + " " + found[1].message);
    f.announce_visibility_if_broken();
    // The warning repeats the same messages but leaves out the count.
    EXPECT_EQ(spoken->back(), "Warning: " + found[0].message + " " + found[1].message);
    // Three checks and one warning, with nothing spoken when the components were added.
    EXPECT_EQ(spoken->size(), 4u);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(VisibilityCommandsTest, OverlapsAloneAreProblemsToo) {
    // Both clocks have the same size and the default position, so they cover each other. The pair
    // makes one problem and not one for each clock.
    auto& f = frame_with({std::make_shared<ClockComponent>(Fields{{"width", 0.3}, {"height", 0.1}}),
                          std::make_shared<ClockComponent>(Fields{{"width", 0.3}, {"height", 0.1}})});
    const auto found = issues();
    ASSERT_EQ(found.size(), 1u);
    f.announce_visibility_if_broken();
    choose(f, f.id_visibility);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Warning: " + found[0].message,
                                                 "Board visibility check: 1 problem. " + found[0].message}));
}

TEST_F(VisibilityCommandsTest, DescribeSpeaksTheBoardAsPupilsSeeIt) {
    auto& f = frame_with({});
    choose(f, f.id_describe);
    EXPECT_EQ(spoken->back(), "Current board is blank.");
    f.board->add(std::make_shared<QuestionComponent>("Why is the sky blue?"));
    f.board->add(off_board());
    choose(f, f.id_describe);
    AnalysisSurface surface = f.analysis_surface();
    EXPECT_EQ(spoken->back(), describe_board(surface.measurer, *f.board, surface.size));
    // The off-board clock must be mentioned within the description too, not only when the check is
    // run.
    EXPECT_NE(spoken->back().find("Visibility warning: 1 problem. "), std::string::npos);
    EXPECT_EQ(spoken->size(), 2u);
}

TEST_F(VisibilityCommandsTest, DescribeTheSelectedComponent) {
    auto first = std::make_shared<QuestionComponent>("First?", Fields{{"height", 0.3}});
    auto second = off_board();
    auto& f = frame_with({first, second});
    // Nothing is selected, so the key has to answer with a sentence of its own and must not
    // describe a component.
    select_rows(f, {});
    run_list_command(f, 'X');
    EXPECT_EQ(spoken->back(), "No component selected.");
    // With two rows selected, only the first is described.
    select_rows(f, {0, 1});
    run_list_command(f, 'X');
    AnalysisSurface surface = f.analysis_surface();
    EXPECT_EQ(spoken->back(), describe_component(surface.measurer, *f.board, *first, surface.size));
    select_rows(f, {1});
    run_list_command(f, 'X');
    EXPECT_EQ(spoken->back(), describe_component(surface.measurer, *f.board, *second, surface.size));
    EXPECT_EQ(spoken->size(), 3u);
    EXPECT_FALSE(f.history->can_undo());
}

using PupilSurfaceTest = PresentingTest;

// Board points are fixed sizes, so a text can fit one canvas and be clipped on a smaller one.
// What is said is what pupils see: on the pupil window's canvas while it is shown, and while it
// is hidden on a canvas of the size it will have on the pupil display. The editor preview,
// smaller or larger, decides nothing.
TEST_F(PupilSurfaceTest, WarningsAreTrueForThePupilDisplayShownOrHidden) {
    struct Case {
        const char* what;
        wxRect pupil_display;
    };
    const Case cases[] = {
        {"a projector larger than the preview", wxRect(1920, 0, 1920, 1080)},
        {"a small display", wxRect(1920, 0, 640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second display begins at x 1920, directly to the right of the first. The frame is
        // built anew for each case with that pair.
        auto& f = make_frame_on({wxRect(0, 0, 1920, 1080), c.pupil_display});
        // Filling the pupil display (full screen would fill the test display's one screen).
        command("Maximise pupil view");
        ASSERT_TRUE(f.presentation->IsShown());
        const wxSize pupil_size = f.presentation->canvas->GetClientSize();
        const wxSize preview_size = f.preview->GetClientSize();
        // The test needs one canvas to be smaller than the other; with equal heights no text would
        // be clipped on only one of them.
        ASSERT_NE(pupil_size.GetHeight(), preview_size.GetHeight());
        // The first text clipped on the smaller of the two canvases, and whole on the larger.
        wxWindow* smaller = pupil_size.GetHeight() < preview_size.GetHeight()
                                ? static_cast<wxWindow*>(f.presentation->canvas)
                                : f.preview;
        wxWindow* larger = smaller == f.preview ? static_cast<wxWindow*>(f.presentation->canvas)
                                                : f.preview;
        auto text = std::make_shared<TextComponent>(
            "", Fields{{"width", 0.5}, {"height", 0.3}, {"font_size", 28}});
        f.board->add(text);
        // The text is the only component, so it can't overlap anything, and a problem found here
        // means that it doesn't fit. The canvas passed in supplies both the measuring context and
        // the size.
        const auto clipped_on = [&](wxWindow* canvas) {
            wxClientDC dc(canvas);
            return !check_board(dc, *f.board, canvas->GetClientSize()).empty();
        };
        // Adds one word at a time and stops at the first that no longer fits the smaller canvas,
        // so the text is only just too long and still fits the larger. The limit of 4000
        // characters ends the loop if it never gets clipped.
        while (!clipped_on(smaller) && text->text.size() < 4000) {
            text->text += "word ";
        }
        ASSERT_TRUE(clipped_on(smaller));
        ASSERT_FALSE(clipped_on(larger));
        f.refresh_components(false);
        spoken->clear();
        command("Check board visibility");
        const std::vector<std::string> shown = *spoken;
        // A problem is expected only when the pupil canvas is the smaller one. When the preview
        // is, pupils see the whole text and the check must not report it.
        EXPECT_EQ(shown.front().starts_with("Board visibility check: 1 problem. "),
                  smaller != f.preview);
        command("Hide pupil view");
        ASSERT_FALSE(f.presentation->IsShown());
        spoken->clear();
        command("Check board visibility");
        // Hiding the window must not change the answer, although the frame then has to work out
        // the canvas size from the display.
        EXPECT_EQ(*spoken, shown);
        // Takes down this case's frame before the next one is made. GoogleTest calls this again
        // after the test, so it has to bear running twice in a row.
        TearDown();
    }
}

}  // namespace
}  // namespace lumora::testing
