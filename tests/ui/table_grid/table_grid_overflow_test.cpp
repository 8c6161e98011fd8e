/*
 * Drives the table grid dialog with scripted edits, menu actions and keys, and pins what happens
 * when a change makes the table too large. The checker's limits and the table are set up first,
 * then open() takes the policy text, and an answer is queued before the edit, because the question
 * comes up while the edit is handled. A change that passes the check goes to a delayed preview;
 * one that fails is undone, split off, or kept with a warning. Results are read from what the
 * fixture records: the spoken sentences, the questions asked, the previews and the dialog's
 * working copy.
 */
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "ui/table_grid/grid_dialog_fixture.h"

namespace lumora::testing {
namespace {

using Strings = std::vector<std::string>;

// Spoken in this order after "stop". Tests compare the whole of said with it, so an extra sentence
// such as "Cell saved." for the refused text fails them too.
const Strings STOPPED = {"Table limit reached. Last fitting table restored.",
                         "Table limit reached. Edit stopped before pupil content became hidden."};

// The 12 characters of "far too long" exceed the limit of 7, while the 5 of "short" pass.
TEST_F(GridDialogTest, StopRestoresTheCellAndKeepsTheEditorOpen) {
    checker.max_cell = 7;
    open("prevent");
    prompter.answer_overflow("stop");
    edit_cell(2, 1, "far too long");
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Ask& ask = prompter.asked[0];
    EXPECT_EQ(ask.kind, "overflow");
    EXPECT_EQ(ask.caption, "Table is about to overflow");
    EXPECT_EQ(ask.text.utf8_string(), TOO_LARGE);
    EXPECT_EQ(ask.safe_action, "stop");
    ASSERT_EQ(ask.actions.size(), 3u);
    EXPECT_EQ(ask.actions[0].key, "split");
    EXPECT_EQ(ask.actions[0].label, "Split onto next board");
    EXPECT_EQ(ask.actions[0].help_text,
              "Keep the rows that fit here and move overflowing rows to a continuation table on "
              "the next board.");
    EXPECT_EQ(ask.actions[1].key, "stop");
    EXPECT_EQ(ask.actions[1].label, "Stop and keep current table");
    EXPECT_EQ(ask.actions[1].help_text,
              "Reject the edit that caused overflow and restore the last fully visible table.");
    EXPECT_EQ(ask.actions[2].key, "properties");
    EXPECT_EQ(ask.actions[2].label, "Edit table properties");
    EXPECT_EQ(ask.actions[2].help_text,
              "Restore the last fully visible table, close the grid, and open the table "
              "Properties dialog.");

    EXPECT_EQ(said, STOPPED);
    // The model and the grid control are compared separately, so a restore that reached just one
    // of them is noticed.
    EXPECT_EQ(dialog->model.rows[2][1], "");
    EXPECT_EQ(dialog->grid->GetCellValue(2, 1), "");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->split_requested);
    EXPECT_FALSE(dialog->properties_requested);
    // The next change is checked again.
    edit_cell(2, 1, "short");
    // One call for the refused text and one for "short": neither opening the dialog nor restoring
    // the table counts as a check.
    EXPECT_EQ(checker.calls, 2);
    EXPECT_EQ(dialog->model.rows[2][1], "short");
}

// Split is offered only where it would move rows and keep a data row under the headings.
TEST_F(GridDialogTest, SplitIsOfferedOnlyWhereItCanBeCarriedOut) {
    struct Case {
        const char* what;
        int visible_rows;
        std::int64_t heading_rows;
        Strings offered;
    };
    // The table has 3 rows, so split needs heading_rows < visible_rows < 3. With 1 heading, 2
    // visible rows qualify; 1 visible leaves no data row, and 3 visible leave nothing to move.
    // With 2 headings, 2 visible rows again hold no data row.
    const Case cases[] = {
        {"a data row fits", 2, 1, {"split", "stop", "properties"}},
        {"only the heading row fits", 1, 1, {"stop", "properties"}},
        {"only heading rows fit", 2, 2, {"stop", "properties"}},
        {"every row fits, a cell does not", 3, 1, {"stop", "properties"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checker.max_cell = 7;
        checker.visible_rows = c.visible_rows;
        table->heading_rows = c.heading_rows;
        open("prevent");
        prompter.answer_overflow("stop");
        edit_cell(2, 1, "far too long");
        ASSERT_EQ(prompter.asked.size(), 1u);
        Strings offered;
        for (const OverflowAction& action : prompter.asked[0].actions) {
            offered.push_back(action.key);
        }
        EXPECT_EQ(offered, c.offered);
        // The fixture is taken down and set up by hand so that each case starts afresh. The
        // records are cleared as well, or the next case's count of one question would include this
        // one's.
        TearDown();
        dialog = nullptr;
        prompter.asked.clear();
        said.clear();
        SetUp();
    }
}

// The text is typed but not committed when Escape comes. Escape commits it, which raises the
// question, and the dialog still closes afterwards. The earlier "fits" passed its check, so the
// restore goes back to that state and not to the table as opened.
TEST_F(GridDialogTest, EscapeAsksFirstAndEndsWithTheRestoredTable) {
    checker.max_cell = 7;
    open("prevent");
    edit_cell(1, 1, "fits");
    prompter.answer_overflow("stop");
    type_in_cell(1, 2, "far too long");
    EXPECT_FALSE(press(dialog->grid->GetGridWindow(), WXK_ESCAPE));
    EXPECT_EQ(prompter.asked.size(), 1u);
    Strings heard{"Cell saved. Row 2 of 3, column 2 of 3, Idea. fits."};
    heard.insert(heard.end(), STOPPED.begin(), STOPPED.end());
    EXPECT_EQ(said, heard);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    // The edits reach the table itself only here; until then they live in the dialog's model.
    dialog->apply();
    EXPECT_EQ(table->rows[1], (std::vector<std::string>{"Ada", "fits", ""}));
}

TEST_F(GridDialogTest, AnInsertedRowThatOverflowsIsRemovedAgain) {
    checker.max_rows = 3;
    open("prevent");
    prompter.answer_overflow("stop");
    menu_action(2, 1, "Insert row below");
    // The insertion is announced before the check refuses the fourth row, so its sentence stays
    // ahead of the two about stopping.
    EXPECT_EQ(said, (Strings{"Row inserted below row 3.", STOPPED[0], STOPPED[1]}));
    EXPECT_EQ(dialog->model.row_count(), 3);
    EXPECT_EQ(dialog->grid->GetNumberRows(), 3);
    EXPECT_EQ(grid_cursor(), (CellPosition{2, 1}));
}

// A deletion is not checked, so it does not move the restore point. Stopping a later edit
// therefore goes back past it, here to the table as opened.
TEST_F(GridDialogTest, StopBringsBackADeletionAndItsHighlightsSinceTheLastAcceptedCheck) {
    table->rows = {{"h"}, {"a"}, {"b"}, {"c"}};
    table->highlighted_rows = {3};
    table->highlighted_cells = {{2, 0}};
    checker.max_cell = 1;
    open("prevent");
    menu_action(1, 0, "Delete row");
    // Deleting row 1 shifts what lies below it: highlighted row 3 becomes 2, and cell (2, 0)
    // becomes (1, 0). The restore must bring back the old indexes along with the rows.
    EXPECT_EQ(dialog->model.highlighted_rows, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(dialog->model.highlighted_cells, (std::vector<CellPosition>{{1, 0}}));
    prompter.answer_overflow("stop");
    edit_cell(0, 0, "too long");
    EXPECT_EQ(dialog->model.rows, (TableRows{{"h"}, {"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(dialog->model.highlighted_rows, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(dialog->model.highlighted_cells, (std::vector<CellPosition>{{2, 0}}));
    EXPECT_EQ(dialog->grid->GetNumberRows(), 4);
}

// Stop restores the table but leaves the spin control at the refused 40, and apply() takes the
// font size from the control.
TEST_F(GridDialogTest, AFontSizeThatOverflowsStaysInTheControl) {
    checker.max_font = 30;
    open("prevent");
    prompter.answer_overflow("stop");
    spin_to(40);
    EXPECT_EQ(said, STOPPED);
    EXPECT_EQ(dialog->font_size->GetValue(), 40);
    dialog->apply();
    EXPECT_EQ(table->font_size, 40);
}

// Unlike the other two answers, split restores nothing and says nothing: the oversized text stays
// in the model, and the flag tells this ending from an ordinary OK.
TEST_F(GridDialogTest, SplitEndsWithTheOverflowInTheWorkingCopy) {
    checker.max_cell = 7;
    open("prevent");
    prompter.answer_overflow("split");
    edit_cell(2, 1, "far too long");
    EXPECT_TRUE(dialog->split_requested);
    EXPECT_FALSE(dialog->properties_requested);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(dialog->model.rows[2][1], "far too long");
    // Longer than the 300 ms preview delay, so a preview still pending would show up.
    run_for(400);
    EXPECT_TRUE(previews.empty());
}

TEST_F(GridDialogTest, PropertiesRestoresThenEndsWithOk) {
    checker.max_cell = 7;
    open("prevent");
    prompter.answer_overflow("properties");
    edit_cell(2, 1, "far too long");
    EXPECT_TRUE(dialog->properties_requested);
    EXPECT_FALSE(dialog->split_requested);
    EXPECT_EQ(said, Strings{"Last fitting table restored before opening Properties."});
    EXPECT_EQ(dialog->model.rows[2][1], "");
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
}

// The capital W is enough to miss the "warn" policy: the match is case-sensitive, and text that is
// not recognised falls back to asking.
TEST_F(GridDialogTest, AnyOtherPolicyTextActsAsPrevent) {
    checker.max_cell = 7;
    open("Warn");
    prompter.answer_overflow("stop");
    edit_cell(2, 1, "far too long");
    EXPECT_EQ(said, STOPPED);
}

TEST_F(GridDialogTest, WarnKeepsEveryOverflowingChangeAndSaysSoEachTime) {
    checker.max_cell = 7;
    open("warn");
    edit_cell(2, 1, "far too long");
    edit_cell(2, 2, "also far too long");
    EXPECT_EQ(said, (Strings{"Warning: " + TOO_LARGE,
                             "Cell saved. Row 3 of 3, column 2 of 3, Idea. far too long.",
                             "Warning: " + TOO_LARGE,
                             "Cell saved. Row 3 of 3, column 3 of 3, Example. also far too long."}));
    EXPECT_EQ(dialog->model.rows[2], (std::vector<std::string>{"", "far too long", "also far too long"}));
    run_for(400);
    // A change kept under a warning counts as accepted and is previewed. Both edits fall within
    // one delay, so they share a single preview.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->rows[2], dialog->model.rows[2]);
}

TEST_F(GridDialogTest, WithoutAChecker_OrUnderAllow_NothingIsChecked) {
    // A limit of 0 would refuse any text, so a check made by mistake could not go unnoticed.
    checker.max_cell = 0;
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allow" : "no checker");
        previews.clear();
        // The second argument attaches the checker: first "prevent" runs without one, then "allow"
        // runs with one that must stay unused.
        open(allow ? "allow" : "prevent", allow);
        edit_cell(2, 1, "anything");
        spin_to(50);
        menu_action(0, 0, "Insert row below");
        menu_action(0, 0, "Insert column right");
        // Four changes but three sentences: the font size change is not announced.
        EXPECT_EQ(said, (Strings{"Cell saved. Row 3 of 3, column 2 of 3, Idea. anything.",
                                 "Row inserted below row 1.", "Column inserted right of column 1."}));
        said.clear();
        run_for(400);
        EXPECT_EQ(previews.size(), 1u);
        delete dialog;
        dialog = nullptr;
    }
    EXPECT_EQ(checker.calls, 0);
}

TEST_F(GridDialogTest, ThePreviewComesOnce300msAfterTheLastAcceptedChange) {
    using Clock = std::chrono::steady_clock;
    constexpr auto DEBOUNCE = std::chrono::milliseconds(300);
    open("prevent");
    // When each change came; on a loaded machine a step can outlast the debounce, and then an
    // earlier change's preview rightly comes too: the counts below hold only where every change
    // followed the one before within the debounce.
    std::vector<Clock::time_point> began;
    bool within = true;
    const auto change = [&](const auto& make) {
        // The time is taken before the change and compared after the next one is made, so the
        // longest possible gap is what has to stay under the delay.
        const auto before = Clock::now();
        make();
        within = within && (began.empty() || Clock::now() - began.back() < DEBOUNCE);
        began.push_back(before);
    };
    change([&] { edit_cell(1, 1, "one"); });
    run_for(200);
    change([&] { spin_to(30); });
    run_for(200);
    change([&] { edit_cell(1, 2, "three"); });
    run_for(200);
    if (within && Clock::now() - began.back() < DEBOUNCE) {
        EXPECT_TRUE(previews.empty());  // a timer that was not restarted would have fired
    }
    // 200 ms and 250 ms make 450 ms since the last change, past the 300 ms delay. With changes at
    // about 0, 200 and 400 ms, the preview is due near 700 ms.
    run_for(250);
    ASSERT_FALSE(previews.empty());
    if (within) {
        EXPECT_EQ(previews.size(), 1u);
    }
    const TableComponent& candidate = *previews.back();
    EXPECT_EQ(candidate.id, table->id);
    EXPECT_EQ(candidate.x, table->x);
    EXPECT_EQ(candidate.height, table->height);
    EXPECT_EQ(candidate.font_size, 30);
    EXPECT_EQ(candidate.rows[1], (std::vector<std::string>{"Ada", "one", "three"}));
    // The preview gets its own component, so the edits show there while the real table keeps its
    // empty cells.
    EXPECT_NE(previews[0].get(), table.get());
    EXPECT_EQ(table->rows[1], (std::vector<std::string>{"Ada", "", ""}));
    EXPECT_EQ(checker.calls, 3);
}

TEST_F(GridDialogTest, TogglesAndDeletionsAloneSendNoPreview) {
    open("prevent");
    menu_action(0, 2, "Highlight cell");
    menu_action(0, 2, "Highlight row");
    menu_action(0, 2, "Highlight column");
    menu_action(1, 0, "Heading row");
    menu_action(2, 0, "Delete row");
    menu_action(0, 1, "Delete column");
    run_for(400);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(checker.calls, 0);
    // The next accepted change carries them to the preview.
    spin_to(26);
    run_for(400);
    ASSERT_EQ(previews.size(), 1u);
    // Making row 1 a heading gives 2 heading rows. Deleting column 1 moves the highlighted column
    // 2 and cell (0, 2) to index 1; row 0 lies above the deleted row and keeps its index.
    EXPECT_EQ(previews[0]->heading_rows, 2);
    EXPECT_EQ(previews[0]->highlighted_cells, (std::vector<CellPosition>{{0, 1}}));
    EXPECT_EQ(previews[0]->highlighted_rows, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(previews[0]->highlighted_columns, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(previews[0]->rows, (TableRows{{"Name", "Example"}, {"Ada", ""}}));
}

TEST_F(GridDialogTest, NoPreviewAfterTheDialogEnds) {
    // The casts give both constants one type, which the braced list needs.
    for (const int key : {int(WXK_ESCAPE), int(wxID_CANCEL)}) {
        open("prevent");
        edit_cell(1, 1, "one");
        if (key == WXK_ESCAPE) {
            press(dialog->grid->GetGridWindow(), WXK_ESCAPE);
        } else {
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            dialog->cancel_btn->ProcessWindowEvent(cancel);
        }
        // The edit has started the preview delay, so waiting past it shows that either ending
        // cancels the timer.
        run_for(400);
        EXPECT_TRUE(previews.empty());
        delete dialog;
        dialog = nullptr;
    }
}

TEST_F(GridDialogTest, ACheckersErrorLeavesTheGridAfterItsEditorClosed) {
    open("prevent", false);
    int calls = 0;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a checker returning a result.
    dialog->fit_checker = [&](const TableComponent&) -> OverflowResult {
        ++calls;
        throw std::runtime_error("layout failed");
    };
    type_in_cell(1, 1, "text");
    EXPECT_THROW(dialog->apply(), std::runtime_error);
    EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
    // An error is no verdict on the fit, so the text is kept and nothing is rolled back.
    EXPECT_EQ(dialog->model.rows[1][1], "text");
    // The guard is down again: the next change is checked, and nothing is left to rethrow.
    dialog->fit_checker = [&](const TableComponent&) { ++calls; return OverflowResult(true); };
    edit_cell(1, 2, "more");
    EXPECT_EQ(calls, 2);
    // Runs events still queued, where an exception stored for later would surface a second time.
    EXPECT_NO_THROW(wxTheApp->ProcessPendingEvents());
}

}  // namespace
}  // namespace lumora::testing
