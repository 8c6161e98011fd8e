// The table flows: the split of rows pupils cannot see, the legacy editor and the grid editor.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "services/layout/layout.h"
#include "editing_support.h"
#include "support/frame_commands.h"
#include "components/visit.h"
#include "support/fake_displays.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/dialogs/component_properties_dialog.h"
#include "ui/dialogs/table_edit_dialog.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora::testing {
namespace {

// Row counts are measured on a live frame instead of being written down, because how many rows fit
// depends on the fonts and the window size. Tests that need an overflowing table therefore build
// one frame to measure with, tear it down, and let lesson_with build the frame under test; the
// table is held by a shared pointer and outlives the first frame.
struct TableEditingTest : MainFrameTest {
    // A lesson of named boards, the first current, with the table on the first board.
    TestMainFrame& lesson_with(const std::shared_ptr<TableComponent>& table,
                               const std::vector<std::string>& names = {"Board A"}) {
        auto& f = make_frame();
        std::vector<BoardPtr> boards;
        for (const std::string& name : names) {
            boards.push_back(std::make_shared<Board>(std::vector<ComponentPtr>{}, name));
        }
        // The table goes on the first board, so names must hold at least one entry.
        boards.front()->add(table);
        install(f, std::make_shared<Lesson>(std::move(boards), "Lesson", 0));
        // Drops what start-up said, so that a test can compare the whole spoken list with what its
        // own command said.
        spoken->clear();
        return f;
    }

    // How many rows of this table fit whole on the surface pupils see.
    int visible_rows(TestMainFrame& f, const TableComponent& table) {
        // The surface is asked for on each call, since it follows the frame's present state; a
        // count taken before a window is resized or shown may no longer hold.
        AnalysisSurface surface = f.analysis_surface();
        return layout_table(surface.measurer, table,
                            component_rect(table, surface.size.x, surface.size.y))
            .visible_row_count;
    }

    // A table one heading row high in a short box, with `overflowing` rows more than fit.
    std::shared_ptr<TableComponent> table_overflowing_by(TestMainFrame& f, int overflowing) {
        const Fields box = {{"height", 0.3}, {"heading_rows", 1}};
        // The count can never exceed the rows the table has, so the probe needs more rows than the
        // box can show. If 7 of its 60 rows fit and 2 are to overflow, the table returned has 9
        // rows, the first of them the heading.
        TableComponent probe(TableRows(60, {"cell", "cell"}), box);
        const int fit = visible_rows(f, probe);
        // One visible row would be the heading alone, and a split needs at least one data row that
        // can stay behind.
        EXPECT_GT(fit, 1);
        TableRows rows(static_cast<std::size_t>(fit + overflowing), {"cell", "cell"});
        rows[0] = {"Heading 1", "Heading 2"};
        return std::make_shared<TableComponent>(rows, box);
    }
};

TEST_F(TableEditingTest, SplitOnBoardOneOfThreeInsertsTheContinuationAsBoardTwo) {
    // Two rows and one row take the plural and the singular form of the sentence.
    for (const int overflowing : {2, 1}) {
        SCOPED_TRACE(overflowing);
        auto& f = make_frame();
        auto table = table_overflowing_by(f, overflowing);
        TearDown();
        lesson_with(table, {"Board A", "Board B", "Board C"});
        // Taken before the command because the split shortens this same table object in place.
        const Fields before = frame->lesson->to_dict();
        const std::int64_t rows_before = table->row_count();

        choose_in_menu(*frame, table, {"Split overflowing rows to next board"});
        const Lesson& lesson = *frame->lesson;
        ASSERT_EQ(lesson.boards.size(), 4u);
        // The new board is inserted behind the current one, so the teacher stays on the board
        // being worked on and the later boards move up by one.
        EXPECT_EQ(lesson.current_index, 0);
        EXPECT_EQ(frame->board, lesson.boards[0]);
        EXPECT_EQ(lesson.boards[1]->name, "Board A \xE2\x80\x93 table continued");
        EXPECT_EQ(lesson.boards[2]->name, "Board B");
        EXPECT_EQ(table->row_count(), rows_before - overflowing);
        const auto moved = as_kind<TableComponent>(lesson.boards[1]->components.at(0));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->rows.front(), (std::vector<std::string>{"Heading 1", "Heading 2"}));
        // The heading row is copied, not moved. With 9 rows of which 7 fit, 7 stay and the new
        // board gets 1 heading and 2 data rows, so the two tables together hold one row more than
        // before.
        EXPECT_EQ(moved->row_count(), overflowing + 1);
        EXPECT_EQ(spoken->front(),
                  overflowing == 1
                      ? "Table split. 1 overflowing row moved to new board 2, with heading rows "
                        "repeated."
                      : "Table split. 2 overflowing rows moved to new board 2, with heading rows "
                        "repeated.");
        // The lists and both views show the board with the shortened table.
        EXPECT_EQ(frame->board_list->GetCount(), 4u);
        EXPECT_EQ(frame->board_list->GetSelection(), 0);
        EXPECT_EQ(frame->component_list->GetCount(), 1u);
        EXPECT_EQ(frame->preview->board(), frame->board);

        // One undo step takes it all back.
        ASSERT_TRUE(frame->history->can_undo());
        // Undo is called on the history itself, so the frame keeps showing the split lesson; only
        // the returned lesson is compared. That no step is left afterwards proves the new board
        // and the shortened table were recorded together.
        const LessonPtr undone = frame->history->undo();
        EXPECT_EQ(undone->to_dict(), before);
        EXPECT_FALSE(frame->history->can_undo());
        // Each pass ends its own frame. GoogleTest calls TearDown once more after the last pass,
        // so it has to bear being run twice.
        TearDown();
    }
}

// The rows moved to the new board can be more than its box shows: that board is checked too,
// and its warning follows the split's sentence.
TEST_F(TableEditingTest, ASplitWhoseMovedRowsStillOverflowIsWarnedOfAfterItsSentence) {
    auto& probe = make_frame();
    const int fit = visible_rows(probe, *table_overflowing_by(probe, 1));
    // Sized so that the moved part is too long as well. If 7 rows fit, the table has 17: 7 stay,
    // 10 move, and with the repeated heading the new board holds 11, which is 4 more than a box of
    // the same height shows.
    auto table = table_overflowing_by(probe, fit + 3);
    TearDown();
    auto& f = lesson_with(table, {"Board A", "Board B"});
    choose_in_menu(f, table, {"Split overflowing rows to next board"});
    ASSERT_EQ(f.lesson->boards.size(), 3u);
    // Asserted before the second entry is read. Only fixed parts of the warning are compared,
    // because the row numbers in it change with the fonts.
    ASSERT_EQ(spoken->size(), 2u) << ::testing::PrintToString(*spoken);
    EXPECT_TRUE(spoken->front().starts_with("Table split. "));
    EXPECT_TRUE((*spoken)[1].starts_with("Warning on new board 2: ")) << (*spoken)[1];
    EXPECT_NE((*spoken)[1].find("rows 1 through"), std::string::npos) << (*spoken)[1];
}

TEST_F(TableEditingTest, ASplitThatSplitsNothingSaysWhyAndChangesNothing) {
    struct Case {
        const char* what;
        bool fits;
        const char* sentence;
    };
    const Case cases[] = {
        {"the table fits", true,
         "This table already fits on the current board; there are no overflowing rows to "
         "split."},
        {"only heading rows fit", false,
         "There is not enough visible space for a data row. Resize the table before "
         "splitting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = make_frame();
        auto table = c.fits ? std::make_shared<TableComponent>(TableRows{{"a", "b"}, {"c", "d"}})
                            : table_overflowing_by(f, 3);
        // With 7 rows fitting and 3 overflowing, the table has 10 rows and 7 become headings. Rows
        // do overflow, but none of the visible ones is a data row that could stay on this board.
        if (!c.fits) {
            table->heading_rows = table->row_count() - 3;  // every row that fits is a heading
        }
        TearDown();
        lesson_with(table, {"Board A", "Board B"});
        const Fields before = frame->lesson->to_dict();
        choose_in_menu(*frame, table, {"Split overflowing rows to next board"});
        // The whole list is compared, so a refusal is one sentence with no overflow warning after
        // it.
        EXPECT_EQ(*spoken, std::vector<std::string>{c.sentence});
        EXPECT_EQ(frame->lesson->to_dict(), before);
        // A refused split must leave no step behind, or the teacher's next undo would appear to do
        // nothing.
        EXPECT_FALSE(frame->history->can_undo());
        TearDown();
    }
}

// A table too long for the preview fits the pupils' board, shown or hidden: nothing is split.
TEST_F(TableEditingTest, TheSplitIsMeasuredWhereThePupilsLook) {
    // Set before the frame is made, so that it starts with two displays: the second lies directly
    // to the right of the first and leaves room for a pupils' window much larger than the preview.
    displays = std::make_shared<FakeDisplays>(
        std::vector<wxRect>{wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1920, 1080)});
    auto& f = make_frame();
    // Two rows more than the preview holds.
    const Fields box = {{"height", 0.3}, {"heading_rows", 1}};
    TableComponent probe(TableRows(60, {"cell", "cell"}), box);
    // Measured with the preview's own device context and client size, not through visible_rows,
    // which answers for the pupils' surface. The difference between the two is what this test is
    // about.
    wxClientDC preview_dc(f.preview);
    DcMeasurer measurer(preview_dc);
    const wxSize preview = f.preview->GetClientSize();
    const int fit = layout_table(measurer, probe, component_rect(probe, preview.x, preview.y))
                        .visible_row_count;
    auto table = std::make_shared<TableComponent>(
        TableRows(static_cast<std::size_t>(fit + 2), {"cell", "cell"}), box);
    TearDown();
    lesson_with(table, {"Board A"});
    // Guards the premise: the table is two rows too long for the preview but fits whole for the
    // pupils. Without that gap the test would pass whichever surface the split used.
    ASSERT_EQ(visible_rows(*frame, *table), table->row_count());  // all fit on the pupils' board
    PresentationFrame* pupil = frame->ensure_presentation();
    pupil->SetSize(wxSize(1800, 1000));
    // Shown first and then hidden, so the second pass has a pupils' window that exists but is not
    // visible; its size must still decide.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        pupil->Show(shown);
        // Showing and resizing take effect through window events, so nothing is measured until
        // they have settled.
        settle();
        ASSERT_EQ(visible_rows(*frame, *table), table->row_count());
        choose_in_menu(*frame, table, {"Split overflowing rows to next board"});
        // The list is not cleared between the passes, so only the last sentence is looked at.
        EXPECT_EQ(spoken->back(), "This table already fits on the current board; there are no "
                                  "overflowing rows to split.");
        EXPECT_EQ(frame->lesson->boards.size(), 1u);
    }
}

TEST_F(TableEditingTest, LegacyEditorAnnouncesAfterOkEvenWithoutAChange) {
    auto table = std::make_shared<TableComponent>(TableRows{{"H1", "H2"}, {"a", "b"}, {"c", "d"}},
                                                  Fields{{"height", 0.6}});
    auto& f = lesson_with(table);
    // The answer is queued before the menu choice, because the dialog is modal and the choice does
    // not return until it has been closed.
    prompter->answer_modal([](wxDialog& d) {
        EXPECT_NE(dynamic_cast<TableEditDialog*>(&d), nullptr);
        return wxID_OK;
    });
    choose_in_menu(f, table, {"Legacy table editor"});
    EXPECT_EQ(*spoken,
              std::vector<std::string>{"Table updated in legacy editor. 3 rows by 2 columns."});
    EXPECT_FALSE(f.history->can_undo());  // nothing changed, so no step
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_TRUE(focus_within_window_on(f, f.component_list));

    prompter->answer_modal([&](wxDialog& d) {
        // The reference cast throws if another kind of dialog opens, so the code below can rely on
        // having the legacy editor.
        auto& editor = dynamic_cast<TableEditDialog&>(d);
        editor.on_add_row();
        // Removes what the editor said about the new row, so that what remains comes from the flow
        // after OK.
        spoken->clear();
        return wxID_OK;
    });
    choose_in_menu(f, table, {"Legacy table editor"});
    EXPECT_EQ(spoken->back(), "Table updated in legacy editor. 4 rows by 2 columns.");
    EXPECT_TRUE(f.history->can_undo());

    // The editor speaks its own commands; the flow adds nothing after a Cancel.
    prompter->answer_modal([&](wxDialog& d) {
        dynamic_cast<TableEditDialog&>(d).on_add_row();
        spoken->clear();
        return wxID_CANCEL;
    });
    choose_in_menu(f, table, {"Legacy table editor"});
    EXPECT_TRUE(spoken->empty());
    // Three rows at first and one added with OK make 4; the row added before Cancel is gone.
    EXPECT_EQ(table->row_count(), 4);
    // Each queued answer was used, so the editor opened all three times, also in the case where
    // nothing was said.
    EXPECT_EQ(prompter->pending(), 0u);
}


// ---- The grid editor flow -------------------------------------------------------------------

TEST_F(TableEditingTest, ACancelledGridEditorPutsTheRealBoardBackAtOnce) {
    auto table = std::make_shared<TableComponent>(TableRows{{"H1", "H2"}, {"a", "b"}},
                                                  Fields{{"height", 0.6}});
    auto& f = lesson_with(table);
    // Opens the pupils' window first, so that the live preview has two views to change and to put
    // back.
    f.ensure_presentation();
    const Fields before = f.lesson->to_dict();
    prompter->answer_modal([&](wxDialog& d) {
        auto& grid = dynamic_cast<TableGridDialog&>(d);
        auto candidate = as_kind<TableComponent>(table->clone());
        candidate->rows[1][0] = "discarded";
        grid.live_preview_callback(candidate);
        EXPECT_NE(f.preview->board(), f.board);
        EXPECT_EQ(f.presentation->canvas->board(), f.preview->board());
        return wxID_CANCEL;
    });
    choose_in_menu(f, table, {"Edit table"});
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(f.lesson->to_dict(), before);
    EXPECT_FALSE(f.history->can_undo());
    // Checked straight after the menu choice, with no settling in between: the real board must be
    // back by the time the flow returns.
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.presentation->canvas->board(), f.board);
}

TEST_F(TableEditingTest, GridEditThenSplitIsOneUndoStep) {
    auto& probe = make_frame();
    auto overflowing = table_overflowing_by(probe, 2);
    TearDown();
    auto table = std::make_shared<TableComponent>(TableRows{{"Heading 1", "Heading 2"}, {"a", "b"}},
                                                  Fields{{"height", 0.3}});
    auto& f = lesson_with(table, {"Board A", "Board B"});
    const Fields before = f.lesson->to_dict();
    prompter->answer_modal([&](wxDialog& d) {
        auto& grid = dynamic_cast<TableGridDialog&>(d);
        // Only the rows are taken over. Both tables have height 0.3, so the overflow of 2 measured
        // on the first frame holds here too.
        grid.model.rows = overflowing->rows;
        grid.split_requested = true;
        return wxID_OK;
    });
    choose_in_menu(f, table, {"Edit table"});
    ASSERT_EQ(f.lesson->boards.size(), 3u);
    EXPECT_EQ(f.lesson->current_index, 0);
    // The split's sentence stands alone; the grid editor's own update sentence is not spoken when
    // a split follows.
    EXPECT_EQ(*spoken, std::vector<std::string>{"Table split. 2 overflowing rows moved to new "
                                                "board 2, with heading rows repeated."});
    ASSERT_TRUE(f.history->can_undo());
    // The earlier state still has the two-row table, so this one step goes back past both the edit
    // and the split.
    EXPECT_EQ(f.history->undo()->to_dict(), before);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(TableEditingTest, ASplitThatSplitsNothingAfterAGridEditStillRecordsTheEdit) {
    auto table = std::make_shared<TableComponent>(TableRows{{"H1", "H2"}, {"a", "b"}},
                                                  Fields{{"height", 0.6}});
    auto& f = lesson_with(table);
    prompter->answer_modal([&](wxDialog& d) {
        auto& grid = dynamic_cast<TableGridDialog&>(d);
        grid.model.rows[1][0] = "edited";
        grid.split_requested = true;
        return wxID_OK;
    });
    choose_in_menu(f, table, {"Edit table"});
    // The refusal comes first and the edit is then announced and recorded by itself, since there
    // is no split step to carry it. Without that the edited cell would stay in the lesson with no
    // way to undo it.
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "This table already fits on the current board; there are no "
                           "overflowing rows to split.",
                           "Table updated in grid editor. 2 rows by 2 columns."}));
    EXPECT_EQ(table->rows[1][0], "edited");
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
}

TEST_F(TableEditingTest, PropertiesFromTheGridWarnUnderPreventBeforeTheGridSentence) {
    const std::string still =
        "Table still does not fit after editing properties. Use Split overflowing rows or "
        "enlarge the table further.";
    for (const std::string policy : {"prevent", "warn"}) {
        SCOPED_TRACE(policy);
        // Built anew for each policy, because the properties dialog shrinks the table and the
        // second pass would otherwise start from the small one.
        auto table = std::make_shared<TableComponent>(
            TableRows(8, {"cell", "cell"}), Fields{{"height", 0.6}, {"width", 0.5}});
        auto& f = lesson_with(table);
        f.settings->set_overflow_policy(policy);
        // Answers are used in the order they are queued: the grid closes asking for properties,
        // then the properties dialog opens.
        prompter->answer_modal([](wxDialog& d) {
            dynamic_cast<TableGridDialog&>(d).properties_requested = true;
            return wxID_OK;
        });
        prompter->answer_modal([&](wxDialog& d) {
            auto& properties = dynamic_cast<ComponentPropertiesDialog&>(d);
            // The grid's live preview must have ended before the properties open, so the view
            // shows the real board.
            EXPECT_EQ(f.preview->board(), f.board);
            // The slider counts in half percents, so 10 gives a height of 0.05 in place of 0.6,
            // too low for 8 rows.
            properties.controls.at("height").slider->SetValue(10);  // 5 percent
            return wxID_OK;
        });
        choose_in_menu(f, table, {"Edit table"});
        ASSERT_GE(spoken->size(), 2u);
        EXPECT_EQ(spoken->front().rfind("Table properties updated. ", 0), 0u) << spoken->front();
        const auto grid_sentence = std::find(spoken->begin(), spoken->end(),
                                             "Table updated in grid editor. 8 rows by 2 columns.");
        // Asserted because the checks below do arithmetic on this iterator.
        ASSERT_NE(grid_sentence, spoken->end());
        const auto warned = std::find(spoken->begin(), spoken->end(), still);
        if (policy == "prevent") {
            // The warning stands directly before the grid's sentence, with nothing spoken between
            // them; under the other policy it is not spoken at all.
            EXPECT_EQ(warned + 1, grid_sentence);
        } else {
            EXPECT_EQ(warned, spoken->end());
        }
        // The grid's sentence is followed only by the visibility warning.
        EXPECT_LE(spoken->end() - grid_sentence, 2);
        TearDown();
    }
}

}  // namespace
}  // namespace lumora::testing
