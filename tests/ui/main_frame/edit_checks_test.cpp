// The overflow policy command, the fit checkers on the surface pupils see, and the live
// previews that never change the lesson.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/settings.h"
#include "core/sources.h"
#include "services/layout/overflow_guard.h"
#include "services/storage/app_paths.h"
#include "support/frame_commands.h"
#include "components/visit.h"
#include "support/fake_displays.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for tests that measure or preview a candidate edit without committing it. A test builds
// its board with frame_with(), may open the pupil window, and hands a changed component to a check
// or a live preview. It then compares the lesson, the undo history and the spoken sentences to
// show that nothing real was touched. The policy tests need no components and work on the frame
// and its stored settings instead.
struct EditChecksTest : MainFrameTest {
    TestMainFrame& frame_with(std::vector<ComponentPtr> components) {
        auto& f = make_frame();
        for (auto& c : components) {
            // The board shares the test's own objects, in the order given, so a test can later
            // tell an original from a copy by comparing pointers.
            f.board->components.push_back(c);
        }
        f.refresh_components(false);
        spoken->clear();
        return f;
    }
    // The pupil window made and shown at a size larger than the editor preview.
    PresentationFrame& show_pupil_window(TestMainFrame& f) {
        PresentationFrame* pupil = f.ensure_presentation();
        // The size is set before showing, and settle() lets the layout finish, so that tests
        // measuring the canvas get its real size.
        pupil->SetSize(wxSize(1600, 900));
        pupil->Show();
        settle();
        return *pupil;
    }
    static std::string lines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += (i ? "\n" : "") + std::string("Line ") + std::to_string(i + 1);
        }
        return text;
    }
};

TEST_F(EditChecksTest, PolicyIsSpokenStoredAtOnceAndCheckedAfterARestart) {
    struct Case {
        // A pointer to the member, not an id, because the same case is looked up in two different
        // frames.
        wxWindowIDRef MainFrame::*item;
        const char* policy;
        const char* sentence;
    };
    const Case cases[] = {
        {&MainFrame::id_overflow_warn, "warn", "Editing overflow policy: Warn but allow overflow."},
        {&MainFrame::id_overflow_allow, "allow", "Editing overflow policy: Allow overflow silently."},
        {&MainFrame::id_overflow_prevent, "prevent", "Editing overflow policy: Prevent overflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        auto& f = make_frame();
        spoken->clear();
        choose(f, f.*c.item);
        EXPECT_EQ(*spoken, std::vector<std::string>{c.sentence});
        EXPECT_EQ(f.settings->overflow_policy, c.policy);
        // A new Settings object reads what is stored while the frame is still open, so the value
        // cannot have waited for closing.
        EXPECT_EQ(Settings().overflow_policy, c.policy);  // in the store already
        EXPECT_FALSE(f.history->can_undo());
        // Ending the frame by hand stands in for closing the program. GoogleTest calls TearDown()
        // once more after the test body, so it has to tolerate being called again.
        TearDown();
        auto& again = make_frame();
        EXPECT_TRUE(again.GetMenuBar()->FindItem(again.*c.item)->IsChecked());
        TearDown();
    }
}

TEST_F(EditChecksTest, APolicyTheStoreCouldNotWriteHoldsAndIsNoticedAfterTheSentence) {
    auto& f = make_frame();
    const fs::path file = settings_file_path();
    fs::remove(file);
    // A folder with something in it now holds the settings file's name, so the file cannot be
    // written there.
    fs::create_directories(file / "in the way");
    spoken->clear();
    run_command(f, "Allow overflow silently");
    // The failure goes to the status bar and is not spoken, so the policy's sentence is the only
    // one heard.
    EXPECT_EQ(*spoken, std::vector<std::string>{"Editing overflow policy: Allow overflow silently."});
    EXPECT_EQ(status_text(), "Settings could not be saved. The change lasts until Lumora closes.");
    EXPECT_EQ(f.settings->overflow_policy, "allow");
}

// The preview is smaller than the pupils' display: a text it cannot hold may fit for pupils,
// and the check says so, with the pupil window shown or hidden.
TEST_F(EditChecksTest, TheCheckMeasuresWhatPupilsSeeNotThePreview) {
    // Two displays side by side, put in place before the frame is made.
    displays = std::make_shared<FakeDisplays>(
        std::vector<wxRect>{wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1920, 1080)});
    auto& f = frame_with({});
    PresentationFrame& pupil = show_pupil_window(f);
    ASSERT_GT(pupil.canvas->GetClientSize().y, f.preview->GetClientSize().y);
    // The fewest lines that do not fit the preview's box.
    TextComponent candidate("", {{"font_size", 36}, {"height", 0.22}});
    // Adds a line at a time until the preview refuses the text. The limit of 100 ends the test if
    // the preview never does.
    int count = 1;
    for (;; ++count) {
        candidate.text = lines(count);
        wxClientDC dc(f.preview);
        ASSERT_LT(count, 100);
        if (!text_overflow(dc, candidate, f.preview->GetClientSize()).fits()) {
            break;
        }
    }
    {
        // Confirms that the same text fits the pupils' canvas. Without this, the checks below
        // could not tell a measurement of the canvas from one of the preview.
        wxClientDC pupil_dc(pupil.canvas);
        ASSERT_TRUE(text_overflow(pupil_dc, candidate, pupil.canvas->GetClientSize()).fits());
    }
    EXPECT_TRUE(f.check_text_candidate(candidate).fits());
    pupil.Hide();
    settle();
    EXPECT_TRUE(f.check_text_candidate(candidate).fits());
    // Far too long for any display: refused, the same way each time.
    candidate.text = lines(60);
    // Even on a display 1080 pixels high, a box of 0.22 has about 237 pixels, under 4 for each of
    // the sixty lines.
    const OverflowResult refused = f.check_text_candidate(candidate);
    EXPECT_FALSE(refused.fits());
    // rfind from position 0 tests only how the message begins, as the figure after it depends on
    // the fonts.
    EXPECT_EQ(refused.message().rfind("More text will not fit in this text box. About ", 0), 0u);
    // A row count belongs to table results, so a text result has none.
    EXPECT_FALSE(refused.visible_rows());
    // Asking again gives the same answer: nothing is carried from one check to the next.
    EXPECT_EQ(f.check_text_candidate(candidate), refused);
    EXPECT_TRUE(spoken->empty());
}

TEST_F(EditChecksTest, TheTableCheckLaysOutTheCandidateTable) {
    auto& f = frame_with({});
    TableRows rows(40, {"cell", "cell"});
    TableComponent tall(rows, {{"height", 0.2}});
    const OverflowResult result = f.check_table_candidate(tall);
    EXPECT_FALSE(result.fits());
    // This must hold before the count is read below. The number depends on the fonts, so the
    // expected message is built from it: with 5 rows visible, it says rows 1 through 5 fit and row
    // 6 onward would not.
    ASSERT_TRUE(result.visible_rows());
    EXPECT_EQ(result.message(), "This change makes the table too large. Rows 1 through " +
                                    std::to_string(*result.visible_rows()) + " fit; row " +
                                    std::to_string(*result.visible_rows() + 1) +
                                    " onward would leave the visible table area.");
    TableComponent small(TableRows{{"a", "b"}, {"c", "d"}});
    EXPECT_TRUE(f.check_table_candidate(small).fits());
}

TEST_F(EditChecksTest, APreviewIsACopyWithTheCandidateInItsPlaceOnBothCanvases) {
    // Puts the real clock back when the test ends, since the replacement refers to a local
    // variable.
    ScopedSources restore;
    double now = 50.0;
    sources().monotonic = [&] { return now; };
    auto text = std::make_shared<TextComponent>("Saved");
    auto timer = std::make_shared<TimerComponent>(120);
    timer->start();
    auto& f = frame_with({text, timer});
    // Made once and then hidden: it still gets the preview.
    show_pupil_window(f).Hide();
    settle();
    const Fields before = f.lesson->to_dict();

    // The clone keeps the original's id, by which the preview finds the place to put it.
    auto candidate = as_kind<TextComponent>(text->clone());
    candidate->text = "Typed";
    f.preview_text_edit_live(candidate);
    const BoardPtr shown = f.preview->board();
    ASSERT_NE(shown, f.board);
    EXPECT_EQ(f.presentation->canvas->board(), shown);
    ASSERT_EQ(shown->components.size(), 2u);
    // The candidate itself is shown, not a copy of it.
    EXPECT_EQ(shown->components[0], candidate);
    EXPECT_EQ(f.lesson->to_dict(), before);
    // The rest are copies: a running timer runs on, and changing a copy changes nothing real.
    ASSERT_NE(shown->components[1], timer);
    // Thirty seconds pass for the timer and its copy alike, so both should have 90 of the 120
    // seconds left.
    now = 80.0;
    EXPECT_EQ(shown->components[1]->to_dict(), timer->to_dict());
    shown->components[1]->x = 0.5;
    EXPECT_EQ(timer->x, 0.05);
    EXPECT_EQ(shown->name, f.board->name);
    EXPECT_EQ(text->text, "Saved");
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_TRUE(spoken->empty());
}

TEST_F(EditChecksTest, OnlyTheFirstComponentWithTheIdIsReplacedAndAnUnknownIdReplacesNone) {
    auto first = std::make_shared<TableComponent>(TableRows{{"1"}});
    auto twin = std::make_shared<TableComponent>(TableRows{{"2"}});
    twin->id = first->id;  // a damaged board; the editors replace only the first
    auto& f = frame_with({first, twin});

    auto candidate = as_kind<TableComponent>(first->clone());
    candidate->rows = {{"edited"}};
    f.preview_table_edit_live(candidate);
    const BoardPtr shown = f.preview->board();
    ASSERT_EQ(shown->components.size(), 2u);
    EXPECT_EQ(shown->components[0], candidate);
    // The twin shares the id but is only copied, with its own row intact.
    EXPECT_NE(shown->components[1], twin);
    EXPECT_EQ(shown->components[1]->to_dict(), twin->to_dict());

    // A new table has an id that matches nothing on the board.
    auto stranger = std::make_shared<TableComponent>(TableRows{{"elsewhere"}});
    f.preview_table_edit_live(stranger);
    const BoardPtr unchanged = f.preview->board();
    ASSERT_EQ(unchanged->components.size(), 2u);
    // The earlier "edited" row is gone as well: each preview starts from the saved board, not from
    // the last preview.
    EXPECT_EQ(unchanged->to_dict(), f.board->to_dict());
    // Previewing does not create a pupil window when there is none.
    EXPECT_FALSE(f.presentation);
}

}  // namespace
}  // namespace lumora::testing
