/*
 * Checks which display the pupil window goes to, how the teacher chooses it, and how the board is
 * fitted there. A fake set of displays stands in for the real screens, so each test sets their
 * rectangles and the teacher's place among them. A choice travels from the menu command through
 * the prompter into the settings, and from there to the pupil window, at once if it is shown or at
 * its next show. Display indexes start at 0 and -1 means automatic, while the rows and sentences
 * count displays from 1.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "support/presenting_fixture.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {
namespace {

using F = MainFrame;
using PupilDisplayTest = PresentingTest;

// The three lie side by side on one desktop: the second starts at x 1920 where the first ends, and
// the third is to the left of the first, so its x is negative.
const wxRect FIRST(0, 0, 1920, 1080);
const wxRect SECOND(1920, 0, 1280, 720);
const wxRect THIRD(-1024, 0, 1024, 768);

// Converted to UTF-8 std::string so that a whole list of rows can be compared in one check.
std::vector<std::string> texts(const wxArrayString& rows) {
    std::vector<std::string> out;
    for (const wxString& row : rows) {
        out.push_back(row.utf8_string());
    }
    return out;
}

// One arrangement and its expected result. A teacher of -1 means the toolkit cannot tell where the
// teacher window is; a stored index may point past the end of the displays.
struct AutoCase {
    std::vector<wxRect> displays;
    int teacher;
    std::int64_t stored;
    int pupil;
};

TEST_F(PupilDisplayTest, TheStoredDisplayWhileAttachedOtherwiseOneAwayFromTheTeacher) {
    // Automatic takes the first display that is not the teacher's: of three, a teacher on 0 gives
    // 1 and a teacher on 2 gives 0. With a single display there is no other, so the pupil shares
    // it.
    const std::vector<AutoCase> cases = {
        {{FIRST}, 0, -1, 0},
        {{FIRST}, -1, 3, 0},
        {{FIRST, SECOND}, 0, -1, 1},
        {{FIRST, SECOND}, 1, -1, 0},
        {{FIRST, SECOND, THIRD}, 0, -1, 1},
        {{FIRST, SECOND, THIRD}, 2, -1, 0},
        {{FIRST, SECOND}, -1, -1, 1},  // the toolkit cannot tell: the teacher is on the first
        {{FIRST, SECOND}, 0, 0, 0},    // the teacher's own display, chosen, is honoured
        {{FIRST, SECOND}, 0, 2, 1},    // a display unplugged since counts as automatic
    };
    // One frame serves all the cases. The fake's fields are changed underneath it, so the frame
    // has to look at the displays anew on each call.
    auto& f = make_frame_on({FIRST});
    auto* fake = static_cast<FakeDisplays*>(displays.get());
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.displays.size() << " displays, teacher "
                                          << c.teacher << ", stored " << c.stored);
        fake->rects = c.displays;
        fake->teacher = c.teacher;
        f.settings->presentation_display_index = c.stored;
        EXPECT_EQ(f.presentation_display_index(), c.pupil);
        // An unknown teacher display, -1, is reported as the first one, 0.
        EXPECT_EQ(f.current_display_index(), std::max(0, c.teacher));
    }
}

TEST_F(PupilDisplayTest, TheChoiceListsEveryDisplayAndMarksTheTeachers) {
    // The 1 puts the teacher on the second display, which is why the mark belongs on the row of
    // Display 2.
    auto& f = make_frame_on({FIRST, SECOND, THIRD}, 1);
    prompter->cancel_choice();
    command("Choose pupil display...");
    ASSERT_EQ(prompter->asked.size(), 1u);
    const Ask& ask = prompter->asked[0];
    EXPECT_EQ(ask.kind, "choice");
    EXPECT_EQ(ask.text, "Choose where the pupil board should appear");
    EXPECT_EQ(ask.caption, "Pupil display");
    // Row 0 is automatic and row n stands for display index n - 1. The answers queued in the other
    // tests count in the same way.
    EXPECT_EQ(texts(ask.rows), (std::vector<std::string>{
                                   "Automatic (prefer a display other than the teacher window)",
                                   "Display 1: 1920 by 1080",
                                   "Display 2: 1280 by 720 - teacher display",
                                   "Display 3: 1024 by 768",
                               }));
    EXPECT_EQ(ask.selection, 0);
    // Cancelled: nothing stored, said or moved.
    EXPECT_EQ(f.settings->presentation_display_index, -1);
    // Still the sentence from start-up, so the cancelled choice added no speech.
    EXPECT_EQ(last_spoken(), "Lumora ready.");
    EXPECT_FALSE(f.presentation);
}

TEST_F(PupilDisplayTest, UnderADesktopScaleTheChoiceNamesEachDisplayByItsOwnPixels) {
    // A 2560 by 1440 laptop and a 1920 by 1080 projector at a desktop scale of 2.
    make_frame_on({wxRect(0, 0, 1280, 720), wxRect(1280, 0, 960, 540)});
    // The rectangles are in desktop units and the rows in pixels: 1280 by 720 times 2 gives 2560
    // by 1440, and 960 by 540 gives 1920 by 1080.
    dynamic_cast<FakeDisplays&>(*displays).scale = 2;
    prompter->cancel_choice();
    command("Choose pupil display...");
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(texts(prompter->asked[0].rows),
              (std::vector<std::string>{
                  "Automatic (prefer a display other than the teacher window)",
                  "Display 1: 2560 by 1440 - teacher display",
                  "Display 2: 1920 by 1080",
              }));
}

TEST_F(PupilDisplayTest, AnUnpluggedChoicePreselectsAutomaticAndOkStoresAutomatic) {
    auto& f = make_frame_on({FIRST, SECOND});
    // Index 2 would be a third display, and only 0 and 1 are attached.
    f.settings->set_presentation_display_index(2);
    prompter->answer_choice(0);
    command("Choose pupil display...");
    EXPECT_EQ(prompter->asked.at(0).selection, 0);
    EXPECT_EQ(f.settings->presentation_display_index, -1);
    // A freshly built Settings shows what was stored, not just the value the frame holds in
    // memory.
    EXPECT_EQ(Settings().presentation_display_index, -1);
    EXPECT_EQ(last_spoken(), "Pupil display set to automatic.");
}

TEST_F(PupilDisplayTest, ChoosingADisplayMovesAShownPupilWindowThere) {
    auto& f = make_frame_on({FIRST, SECOND});
    // Puts the pupil window on the teacher's own display first, so that the choice below really
    // has to move it.
    f.settings->set_presentation_display_index(0);
    command("Window pupil view");
    ASSERT_EQ(f.presentation->display_index, 0);
    prompter->answer_choice(2);
    command("Choose pupil display...");
    // The stored index 0 preselects row 1; the answer, row 2, is then stored as index 1.
    EXPECT_EQ(prompter->asked.at(0).selection, 1);
    EXPECT_EQ(Settings().presentation_display_index, 1);
    EXPECT_EQ(last_spoken(), "Pupil display set to display 2.");
    // It was opened as a window; moving it to a display other than the teacher's makes it full
    // screen.
    EXPECT_TRUE(f.presentation->IsFullScreen());
    EXPECT_EQ(f.presentation->display_index, 1);
}

TEST_F(PupilDisplayTest, AHiddenPupilWindowIsLeftForTheNextShow) {
    auto& f = make_frame_on({FIRST, SECOND, THIRD});
    command("Show / bring forward pupil view");
    command("Hide pupil view");
    prompter->answer_choice(3);
    command("Choose pupil display...");
    EXPECT_EQ(last_spoken(), "Pupil display set to display 3.");
    EXPECT_FALSE(f.presentation->IsShown());
    // Automatic had put it on index 1, and the hidden window keeps that until the next show, which
    // takes it to the chosen index 2.
    EXPECT_EQ(f.presentation->display_index, 1);
    command("Show / bring forward pupil view");
    EXPECT_EQ(f.presentation->display_index, 2);
}

TEST_F(PupilDisplayTest, WithOneDisplayAMoveMaximisesInsteadOfFullScreen) {
    auto& f = make_frame_on({FIRST});
    command("Window pupil view");
    prompter->answer_choice(1);
    command("Choose pupil display...");
    EXPECT_EQ(texts(prompter->asked.at(0).rows),
              (std::vector<std::string>{"Automatic (prefer a display other than the teacher window)",
                                        "Display 1: 1920 by 1080 - teacher display"}));
    EXPECT_EQ(last_spoken(), "Pupil display set to display 1.");
    EXPECT_TRUE(f.presentation->IsShown());
    // The only display also holds the teacher window, so the move stops short of full screen.
    EXPECT_FALSE(f.presentation->IsFullScreen());
    // Maximised in place of the window: the display's whole rectangle.
    EXPECT_EQ(f.presentation->GetSize(), FIRST.GetSize());
}

TEST_F(PupilDisplayTest, AdaptingIsStoredAndReachesThePupilWindowMadeLater) {
    auto& f = make_frame_on({FIRST, SECOND});
    // Check() only sets the tick and sends no event, so the command has to be run after it for the
    // frame to act on the new state.
    f.GetMenuBar()->Check(f.id_adapt_display, true);
    command("Adapt board to display instead of preserving 16:9");
    EXPECT_EQ(last_spoken(),
              "Adaptive presentation on. The board will reflow to the display shape; visibility "
              "will be checked against that display.");
    EXPECT_TRUE(Settings().adapt_board_to_display);
    // Turning the option on does not open the pupil window; the window picks the setting up when
    // it is made.
    EXPECT_FALSE(f.presentation);
    command("Show / bring forward pupil view");
    ASSERT_TRUE(f.presentation);
    EXPECT_TRUE(f.presentation->adapt_to_display);
    // When adapting, the canvas fills the whole client area, with no bars.
    EXPECT_EQ(f.presentation->canvas->GetRect(), wxRect(f.presentation->GetClientSize()));
    EXPECT_NE(last_spoken().find("Adaptive display sizing is on. F5"), std::string::npos);

    // This time the pupil window exists, so the change has to reach it at once, without another
    // show.
    f.GetMenuBar()->Check(f.id_adapt_display, false);
    command("Adapt board to display instead of preserving 16:9");
    EXPECT_FALSE(f.presentation->adapt_to_display);
    EXPECT_FALSE(Settings().adapt_board_to_display);
    // With adapting off, the expected rectangle comes from canvas_box for the same client size, so
    // the check holds for whatever size the window has.
    EXPECT_EQ(f.presentation->canvas->GetRect(),
              *canvas_box(f.presentation->GetClientSize(), false));
    EXPECT_EQ(last_spoken(),
              "Adaptive presentation off. The pupil board preserves a 16 by 9 canvas and "
              "letterboxes when necessary.");
}

}  // namespace
}  // namespace lumora::testing
