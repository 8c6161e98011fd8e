/*
 * Drives a real TableGridDialog with cursor moves, keys, menu choices and button events, then
 * checks what was spoken, what the model holds and how the dialog ended. The fixture's open()
 * shows the dialog and empties `said`, so a test hears what follows. Edits collect in
 * dialog->model and reach `table` through apply(), not through closing. Teardown deletes the
 * dialog that `dialog` points to, so a test that opens several must delete each earlier one
 * itself, and teardown also fails on scripted answers left unused.
 */
#include "ui/table_grid/table_grid_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>

#include <gtk/gtk.h>

#include "support/gdk_keys.h"
#include "support/atk_names.h"
#include "support/settle.h"
#include "ui/table_grid/grid_dialog_fixture.h"

namespace lumora::testing {
namespace {

using Strings = std::vector<std::string>;

// The dialog's focusable controls and static texts, in creation (and so Tab) order.
void controls_in_order(wxWindow* window, std::vector<wxWindow*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxGrid*>(child) ||
            dynamic_cast<wxSpinCtrl*>(child) || dynamic_cast<wxButton*>(child)) {
            out.push_back(child);
        } else {
            // Other windows are searched for controls inside them. A matching control is taken
            // whole, so the grid's own inner windows do not add to the count.
            controls_in_order(child, out);
        }
    }
}

TEST_F(GridDialogTest, ControlsNamesAndGridSetUp) {
    // Within the control's range of 10 to 96, so it is shown unaltered; sizes outside it are
    // covered by the apply test.
    table->font_size = 30;
    open();
    EXPECT_EQ(dialog->GetTitle(), "Edit table");
    EXPECT_EQ(dialog->GetSize(), wxSize(850, 580));
    std::vector<wxWindow*> controls;
    controls_in_order(dialog, controls);
    // Fatal on a mismatch, because the checks below index the vector up to 7.
    ASSERT_EQ(controls.size(), 8u);
    // The toolkit places OK and Cancel in its own order.
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    EXPECT_TRUE(controls[0]->GetLabel().StartsWith("Table grid. Arrow keys move between cells;"));
    EXPECT_TRUE(controls[0]->GetLabel().EndsWith("Use Cancel only to deliberately discard changes."));
    EXPECT_EQ(controls[1], dialog->grid);
    EXPECT_EQ(controls[2]->GetLabel(), "Table font size");
    EXPECT_EQ(controls[3], dialog->font_size);
    EXPECT_EQ(controls[4], dialog->describe_btn);
    EXPECT_EQ(controls[5], dialog->actions_btn);
    EXPECT_TRUE((controls[6] == ok && controls[7] == cancel) ||
                (controls[6] == cancel && controls[7] == ok));
    struct Named {
        wxWindow* control;
        const char* name;
        const char* help;
    };
    const Named names[] = {
        {dialog->grid, "Table grid",
         "Arrow through cells. Enter or F2 edits. F9 describes the current cell."},
        {dialog->font_size, "Table font size in points", ""},
        {dialog->describe_btn, "Describe current table cell", ""},
        {dialog->actions_btn, "Current table cell actions", ""},
        {ok, "Save table changes", ""},
        {cancel, "Discard table changes", ""},
    };
    for (const Named& n : names) {
        EXPECT_EQ(n.control->GetName(), n.name);
        // wxWidgets keeps help texts in the help provider, so this depends on the one the fixture
        // installs before the dialog is built.
        EXPECT_EQ(n.control->GetHelpText(), n.help) << n.name;
    }
    EXPECT_EQ(dialog->describe_btn->GetLabel(), "Describe cell (F9)");
    EXPECT_EQ(dialog->actions_btn->GetLabel(), "Cell actions");
    EXPECT_EQ(dialog->GetDefaultItem(), ok);
    EXPECT_EQ(ok->GetLabel(), wxGetStockLabel(wxID_OK));
    EXPECT_EQ(cancel->GetLabel(), wxGetStockLabel(wxID_CANCEL));
    EXPECT_EQ(dialog->font_size->GetValue(), 30);
    EXPECT_EQ(dialog->font_size->GetMin(), 10);
    EXPECT_EQ(dialog->font_size->GetMax(), 96);

    wxGrid& grid = *dialog->grid;
    // The grid works directly on the dialog's model, which is why the other tests can read
    // dialog->model to see what the grid shows.
    EXPECT_EQ(grid.GetTable(), &dialog->model);
    EXPECT_TRUE(grid.IsEditable());
    EXPECT_EQ(grid.GetRowLabelSize(), 75);
    EXPECT_EQ(grid.GetColLabelSize(), 32);
    // Long text stays within its own cell instead of being drawn across empty neighbours.
    EXPECT_FALSE(grid.GetDefaultCellOverflow());
    EXPECT_EQ(grid.GetColLabelValue(1), "Idea");
    EXPECT_EQ(grid.GetRowLabelValue(2), "Row 3");
}

TEST_F(GridDialogTest, InitialFocusPutsTheCursorOnTheFirstCellInTheGrid) {
    open();
    // Cursor and focus are both moved away first, so that initial_focus() has to bring each of
    // them back.
    dialog->grid->SetGridCursor(2, 2);
    dialog->font_size->SetFocus();
    dialog->initial_focus();
    wxYield();
    EXPECT_EQ(grid_cursor(), (CellPosition{0, 0}));
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    // wxGrid may hand the focus on to one of its inner windows, so a descendant counts as well.
    EXPECT_TRUE(focus == dialog->grid || dialog->grid->IsDescendant(focus));
}

TEST_F(GridDialogTest, TheGridIsNamedByItsFirstCellBeforeItIsShownAndSpeaksItOnce) {
    // Built by hand because open() would show the dialog and discard the first sentence. The name
    // has to be in place before Show(), and showing and focusing together must speak the cell
    // once, not twice.
    dialog = new TableGridDialog(parent, *table, announcer, "prevent", {}, {}, prompter, menus);
    const std::string first = "Row 1 of 3, column 1 of 3, Name. Name. Heading cell.";
    EXPECT_EQ(atk_name(dialog->grid->GetGridWindow()), first);
    dialog->Show();
    dialog->initial_focus();
    EXPECT_EQ(said, Strings{first});
    EXPECT_EQ(atk_name(dialog->grid->GetGridWindow()), first);
}

TEST_F(GridDialogTest, EveryMoveSpeaksTheCellOnceAndIsTheFocusedGridsName) {
    open();
    wxGrid& grid = *dialog->grid;
    // From (0, 0) the cursor goes to (0, 1) and then (1, 1), which makes two sentences; setting it
    // to (1, 1) again adds none.
    grid.MoveCursorRight(false);
    grid.MoveCursorDown(false);
    grid.SetGridCursor(1, 1);  // where it is already: no move
    EXPECT_EQ(said, (Strings{"Row 1 of 3, column 2 of 3, Idea. Idea. Heading cell.",
                             "Row 2 of 3, column 2 of 3, Idea. blank."}));
    EXPECT_EQ(atk_name(grid.GetGridWindow()), "Row 2 of 3, column 2 of 3, Idea. blank.");
    // The structure actions move the cursor and say their own sentence instead.
    said.clear();
    menu_action(0, 0, "Insert row below");
    EXPECT_EQ(said, Strings{"Row inserted below row 1."});
    // The cursor went to the new row without a sentence of its own, yet the accessible name still
    // follows it and already counts 4 rows.
    EXPECT_EQ(atk_name(grid.GetGridWindow()), "Row 2 of 4, column 1 of 3, Name. blank.");
}

TEST_F(GridDialogTest, OpeningLeavingAndCommittingTheCellEditorAreHeard) {
    open();
    move_to(1, 1);
    wxGrid& grid = *dialog->grid;
    // Opened and closed with nothing typed, so the text is the same and the cell is reported as
    // unchanged, not saved.
    grid.EnableCellEditControl(true);
    grid.DisableCellEditControl();
    EXPECT_EQ(said, (Strings{"Editing cell.", "Cell unchanged."}));
    said.clear();
    // edit_cell drops the "Editing cell." sentence, leaving just the one for the commit.
    edit_cell(1, 1, "Roots");
    EXPECT_EQ(said, Strings{"Cell saved. Row 2 of 3, column 2 of 3, Idea. Roots."});
}

// The grid's hint says Enter edits: Enter opens the editor of the cell the cursor is on, and
// Enter in that editor saves the cell, the cursor staying on the cell the teacher was told of.
TEST_F(GridDialogTest, EnterFromTheDisplayEditsTheCellItIsOnAndSavesIt) {
    // The main and the keypad Enter have different key codes, so each is tried on a dialog of its
    // own.
    for (const guint enter : {guint(GDK_KEY_Return), guint(GDK_KEY_KP_Enter)}) {
        SCOPED_TRACE(enter);
        open();
        settle();  // the queued initial focus runs first
        said.clear();
        move_to(1, 1);
        dialog->grid->SetFocus();
        settle();
        put_key(*dialog, enter, true);
        put_key(*dialog, enter, false);
        settle();
        // Fatal, since the text sent next is meant for an open editor.
        ASSERT_TRUE(dialog->grid->IsCellEditControlEnabled());
        EXPECT_EQ(grid_cursor(), (CellPosition{1, 1}));
        put_typed(*dialog, "seed");
        put_key(*dialog, enter, true);
        put_key(*dialog, enter, false);
        settle();
        EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
        EXPECT_EQ(dialog->model.rows[1][1], "seed");
        // wxGrid on its own answers Enter by moving down a row; the dialog must keep the cursor on
        // the saved cell.
        EXPECT_EQ(grid_cursor(), (CellPosition{1, 1}));
        EXPECT_EQ(said, (Strings{"Editing cell.", "Cell saved. Row 2 of 3, column 2 of 3, Idea. seed."}));
        EXPECT_TRUE(dialog->IsShown());
        delete dialog;
        // Cleared because the next open() or the teardown goes on from this pointer, and the
        // teardown would otherwise delete the dialog a second time.
        dialog = nullptr;
        table->rows[1][1] = "";
    }
}

TEST_F(GridDialogTest, KeysActFromEveryControlAndOthersPassOn) {
    open();
    dialog->grid->SetGridCursor(1, 0);
    for (wxWindow* target : {static_cast<wxWindow*>(dialog->grid->GetGridWindow()),
                             static_cast<wxWindow*>(dialog->font_size),
                             static_cast<wxWindow*>(dialog->actions_btn)}) {
        SCOPED_TRACE(target->GetName().utf8_string());
        said.clear();
        // press() returns whether the event was skipped, so false means the dialog used the key
        // and true means it went on to the control.
        EXPECT_FALSE(press(target, WXK_F9));
        EXPECT_EQ(said, Strings{"Row 2 of 3, column 1 of 3, Name. Ada."});
        const std::size_t menus_before = menus.shown.size();
        // Shift+F10 and the two menu key codes each open the actions menu, which accounts for the
        // three more menus; F10 without Shift is among the keys passed on below.
        EXPECT_FALSE(press(target, WXK_F10, true));
        EXPECT_FALSE(press(target, WXK_MENU));
        EXPECT_FALSE(press(target, WXK_WINDOWS_MENU));
        EXPECT_EQ(menus.shown.size(), menus_before + 3);
        for (int key : {int(WXK_F10), int(WXK_F2), int(WXK_DOWN), int(WXK_TAB), int('a')}) {
            EXPECT_TRUE(press(target, key)) << key;
        }
        EXPECT_EQ(menus.shown.size(), menus_before + 3);
        EXPECT_TRUE(dialog->IsShown());
    }
    // Escape closes with OK, unlike the usual wxDialog handling, which treats it as Cancel.
    EXPECT_FALSE(press(dialog->font_size, WXK_ESCAPE));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
}

TEST_F(GridDialogTest, MenuEntriesAndTheirTicks) {
    table->heading_rows = 2;
    table->highlighted_cells = {{1, 1}};
    table->highlighted_rows = {1};
    table->highlighted_columns = {0};
    open();
    dialog->grid->SetGridCursor(1, 1);
    // No answer is scripted, so the menu is recorded and nothing in it is chosen.
    dialog->on_actions();
    dialog->grid->SetGridCursor(2, 0);
    dialog->on_actions();
    ASSERT_EQ(menus.shown.size(), 2u);
    const ShownMenu& first = menus.shown[0];
    EXPECT_EQ(first.owner, dialog);
    EXPECT_EQ(first.accessible_name, "Actions for row 2, column 2");
    EXPECT_EQ(menus.shown[1].accessible_name, "Actions for row 3, column 1");
    EXPECT_EQ(first.labels(), (Strings{"Describe cell", "Edit cell", "-", "Insert row below",
                                       "Delete row", "Insert column right", "Delete column", "-",
                                       "Highlight cell", "Highlight row", "Highlight column",
                                       "Heading row"}));
    EXPECT_EQ(first.entries[0].text, "Describe cell\tF9");
    EXPECT_EQ(first.entries[1].text, "Edit cell\tF2");
    for (const MenuEntry& entry : first.entries) {
        EXPECT_TRUE(entry.enabled) << entry.label;
        // Separators are the entries with an empty label here, although labels() lists them as
        // "-".
        EXPECT_EQ(entry.kind, entry.label.starts_with("Highlight") || entry.label == "Heading row"
                                  ? "check"
                                  : entry.label.empty() ? "separator" : "normal")
            << entry.label;
    }
    struct Tick {
        const char* label;
        bool at_1_1, at_2_0;
    };
    // Cell (1, 1) is highlighted itself and lies in highlighted row 1, and with 2 heading rows its
    // row is a heading. Cell (2, 0) shares just highlighted column 0, and row 2 is past the
    // headings.
    for (const Tick& t : {Tick{"Highlight cell", true, false}, Tick{"Highlight row", true, false},
                          Tick{"Highlight column", false, true}, Tick{"Heading row", true, false}}) {
        EXPECT_EQ(menus.shown[0].find({t.label})->checked, t.at_1_1) << t.label;
        EXPECT_EQ(menus.shown[1].find({t.label})->checked, t.at_2_0) << t.label;
    }
}

TEST_F(GridDialogTest, ARightClickMovesTheCursorBeforeTheMenuOpens) {
    open();
    wxGridEvent click(dialog->grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, dialog->grid, 2, 1);
    // Queued before the event is sent, because the menu opens and takes its answer while the click
    // is being processed.
    menus.choose({"Describe cell"});
    dialog->grid->ProcessWindowEvent(click);
    EXPECT_EQ(grid_cursor(), (CellPosition{2, 1}));
    EXPECT_EQ(dialog->context_cell, (CellPosition{2, 1}));
    // The move speaks the cell, and Describe says it again.
    EXPECT_EQ(said, (Strings{"Row 3 of 3, column 2 of 3, Idea. blank.",
                             "Row 3 of 3, column 2 of 3, Idea. blank."}));
}

TEST_F(GridDialogTest, AClosedMenuCannotBeChosen) {
    open();
    dialog->on_actions();
    ASSERT_EQ(menus.shown.size(), 1u);
    for (const MenuEntry& entry : menus.shown[0].entries) {
        // Imitates a choice arriving after the menu has gone: the ids are the real ones, but they
        // must no longer lead to a command that speaks or edits.
        wxCommandEvent late(wxEVT_MENU, entry.id);
        dialog->ProcessWindowEvent(late);
    }
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(dialog->model.rows, table->rows);
}

TEST_F(GridDialogTest, DescribeButtonAndEditCellActAtTheGridCursor) {
    open();
    move_to(1, 0);
    // Set to a different cell than the cursor's, to show that the button describes the cursor cell
    // and not the one a menu was last opened for.
    dialog->context_cell = {2, 2};
    wxCommandEvent click(wxEVT_BUTTON, dialog->describe_btn->GetId());
    dialog->describe_btn->ProcessWindowEvent(click);
    EXPECT_EQ(said, Strings{"Row 2 of 3, column 1 of 3, Name. Ada."});
    menu_action(2, 1, "Edit cell");
    EXPECT_TRUE(dialog->grid->IsCellEditControlEnabled());
    EXPECT_EQ(grid_cursor(), (CellPosition{2, 1}));
}

TEST_F(GridDialogTest, StructureActionsSpeakAndMoveTheCursor) {
    table->rows = {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}};
    open("prevent", false);
    // The new row has index 3 and the cursor lands on it in the same column. The sentence counts
    // from one, so it names row 3 as the one above.
    menu_action(2, 1, "Insert row below");
    EXPECT_EQ(said.back(), "Row inserted below row 3.");
    EXPECT_EQ(grid_cursor(), (CellPosition{3, 1}));
    EXPECT_EQ(dialog->grid->GetNumberRows(), 5);
    EXPECT_EQ(dialog->model.rows[3], (std::vector<std::string>{"", ""}));

    menu_action(0, 1, "Insert column right");
    EXPECT_EQ(said.back(), "Column inserted right of column 2.");
    EXPECT_EQ(grid_cursor(), (CellPosition{0, 2}));
    EXPECT_EQ(dialog->grid->GetNumberCols(), 3);

    // The column of "a" goes, which leaves "b" and the blank column inserted before. The cursor
    // keeps its position, now on what was the second column.
    menu_action(4, 0, "Delete column");
    EXPECT_EQ(said.back(), "Column 1 deleted.");
    EXPECT_EQ(grid_cursor(), (CellPosition{4, 0}));
    EXPECT_EQ(dialog->model.rows[0], (std::vector<std::string>{"b", ""}));

    // This is the last of five rows, so the cursor steps back to the new last row, index 3.
    menu_action(4, 1, "Delete row");
    EXPECT_EQ(said.back(), "Row 5 deleted.");
    EXPECT_EQ(grid_cursor(), (CellPosition{3, 1}));
    EXPECT_EQ(dialog->grid->GetNumberRows(), 4);
}

TEST_F(GridDialogTest, TheMenuCommitsAnOpenEditorToItsOwnCellFirst) {
    table->rows = {{"h"}, {"a"}, {"b"}};
    open("prevent");
    // The editor is left open, so opening the menu has to store the text in row 1 before "Delete
    // row" acts. With the order reversed, the text could end up in row "b", which takes over index
    // 1.
    type_in_cell(1, 0, "typed");
    menus.choose({"Delete row"});
    EXPECT_FALSE(press(dialog->grid->GetGridWindow(), WXK_F10, true));
    // The committed cell was checked for fit once; the deletion added no check.
    EXPECT_EQ(checker.calls, 1);
    EXPECT_EQ(dialog->model.rows, (TableRows{{"h"}, {"b"}}));
    EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
    EXPECT_EQ(said, (Strings{"Cell saved. Row 2 of 3, column 1 of 1, h. typed.", "Row 2 deleted."}));

    // A split chosen for the typed text ends the dialog; no menu follows.
    checker.max_cell = 1;
    prompter.answer_overflow("split");
    type_in_cell(1, 0, "too long");
    EXPECT_FALSE(press(dialog->grid->GetGridWindow(), WXK_F10, true));
    EXPECT_TRUE(dialog->split_requested);
    // Still the one menu from the first half.
    EXPECT_EQ(menus.shown.size(), 1u);
}

TEST_F(GridDialogTest, DeletingTheOnlyRowLeavesOneBlankRow) {
    table->rows = {{"only", "row"}};
    open();
    // The row is reported as deleted although the model just blanks it, and the cursor can
    // therefore stay on (0, 1).
    menu_action(0, 1, "Delete row");
    EXPECT_EQ(said, Strings{"Row 1 deleted."});
    EXPECT_EQ(dialog->model.rows, (TableRows{{"", ""}}));
    EXPECT_EQ(grid_cursor(), (CellPosition{0, 1}));
}

// Choosing a row that is already a heading ends the headings just above it; choosing another
// extends them down to and including it. So with 4 headings, index 1 gives 1, and with 1 heading,
// index 2 gives 3. The sentence uses the singular for exactly one.
TEST_F(GridDialogTest, HeadingRowRule) {
    struct Case {
        std::int64_t heading;
        int row;
        std::int64_t want;
        const char* sentence;
    };
    const Case cases[] = {
        {1, 0, 0, "0 heading rows."},
        {1, 2, 3, "3 heading rows."},
        {4, 1, 1, "1 heading row."},
        {0, 0, 1, "1 heading row."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        table->rows = TableRows(5, {"a", "b"});
        table->heading_rows = c.heading;
        said.clear();
        open("prevent", true);
        menu_action(c.row, 0, "Heading row");
        EXPECT_EQ(dialog->model.heading_rows, c.want);
        EXPECT_EQ(said, Strings{c.sentence});
        delete dialog;
        dialog = nullptr;
    }
    // The counter belongs to the fixture and runs across the four dialogs, so changing the heading
    // count asked for no fit check in any of them.
    EXPECT_EQ(checker.calls, 0);
    EXPECT_TRUE(previews.empty());
}

TEST_F(GridDialogTest, HighlightTogglesSpeakOnThenOff) {
    table->highlighted_cells = {{0, 0}};
    table->highlighted_rows = {2};
    open();
    // Each entry is chosen twice on the same cell, so it goes on and then off, and the highlights
    // set up beforehand must survive this.
    for (const char* label : {"Highlight cell", "Highlight row", "Highlight column"}) {
        menu_action(1, 2, label);
        menu_action(1, 2, label);
    }
    EXPECT_EQ(said, (Strings{"Cell highlight on.", "Cell highlight off.", "Row 2 highlight on.",
                             "Row 2 highlight off.", "Column 3 highlight on.",
                             "Column 3 highlight off."}));
    EXPECT_EQ(dialog->model.highlighted_cells, (std::vector<CellPosition>{{0, 0}}));
    EXPECT_EQ(dialog->model.highlighted_rows, (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(dialog->model.highlighted_columns.empty());
    // Row 2 was highlighted from the start, so a single choice turns it off.
    menu_action(2, 1, "Highlight row");
    EXPECT_EQ(said.back(), "Row 3 highlight off.");
    EXPECT_EQ(checker.calls, 0);
}

TEST_F(GridDialogTest, EscapeWithAnOpenEditorSavesTheTypedTextAndEndsWithOk) {
    open();
    type_in_cell(2, 1, "  typed  ");
    EXPECT_FALSE(press(dialog->grid->GetGridWindow(), WXK_ESCAPE));
    EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
    EXPECT_EQ(dialog->model.rows[2][1], "  typed  ");
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    // One check for the commit; closing does not check the same text again.
    EXPECT_EQ(checker.calls, 1);
    // Closing with OK leaves the component as it was. The text arrives with apply(), its outer
    // spaces kept.
    EXPECT_EQ(table->rows[2][1], "");
    dialog->apply();
    EXPECT_EQ(table->rows[2][1], "  typed  ");
}

TEST_F(GridDialogTest, OkCommitsAnOpenEditor) {
    open();
    type_in_cell(1, 1, "idea");
    // Sent to the button as a click would be, while the editor still holds text the grid has not
    // stored.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->model.rows[1][1], "idea");
    EXPECT_EQ(checker.calls, 1);
}

TEST_F(GridDialogTest, CancelWithAnOpenEditorDiscardsWithoutAsking) {
    for (const bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Cancel");
        const Fields before = table->to_dict();
        // With this limit the committed "fit" passes, while the 12 bytes of "far too long" would
        // overflow and bring up a question if they were committed. An empty list of questions
        // therefore shows that the open text was dropped.
        checker.max_cell = 7;  // "Example" fits
        open("prevent");
        edit_cell(1, 1, "fit");
        type_in_cell(2, 2, "far too long");
        if (close_box) {
            dialog->Close();
        } else {
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            dialog->FindWindow(wxID_CANCEL)->ProcessWindowEvent(cancel);
        }
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
        EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
        EXPECT_TRUE(prompter.asked.empty());
        // The edit already saved to the model is discarded too, not just the open one.
        EXPECT_EQ(table->to_dict(), before);
        // Gives a preview still waiting on a timer the chance to fire; the accepted edit must not
        // produce one after the cancel.
        run_for(400);
        EXPECT_TRUE(previews.empty());
        delete dialog;
        dialog = nullptr;
    }
}

TEST_F(GridDialogTest, ApplyWritesARectangleAndTheControlsSize) {
    table->rows = {{"a"}, {"b", "c", "d"}, {}};
    table->font_size = 80;
    open();
    dialog->apply();
    EXPECT_EQ(table->rows, (TableRows{{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}}));
    EXPECT_EQ(table->font_size, 80);

    // Both sizes lie outside the control's range of 10 to 96, so it cannot show them. As long as
    // the control is not touched, apply() must keep the stored size instead of writing a bounded
    // one.
    for (const int stored : {8, 120}) {
        table->font_size = stored;
        // open() overwrites the pointer, so the dialog before it has to go first.
        delete dialog;
        open();
        dialog->apply();
        EXPECT_EQ(table->font_size, stored);
    }
    // Once the control has been changed its value counts, and 40 replaces the stored 120.
    spin_to(40);
    // Position (5, 5) lies outside this 3 by 3 table and is still written back as it stands.
    dialog->model.highlighted_cells = {{5, 5}};
    dialog->model.heading_rows = 2;
    dialog->apply();
    EXPECT_EQ(table->font_size, 40);
    EXPECT_EQ(table->heading_rows, 2);
    EXPECT_EQ(table->highlighted_cells, (std::vector<CellPosition>{{5, 5}}));
}

TEST_F(GridDialogTest, AnInsertionRefusedByTheModelIsSpokenAndChangesNothing) {
    // A row inserted below row 0 would push this index past the largest 64-bit value. The model
    // refuses, and the dialog speaks the reason instead of letting the error escape.
    table->highlighted_rows = {std::numeric_limits<std::int64_t>::max()};
    open();
    menu_action(0, 0, "Insert row below");
    EXPECT_EQ(said, Strings{"The highlighted row number is too large to move on by one."});
    EXPECT_EQ(dialog->model.rows, table->rows);
    // The refusal comes before any candidate table is checked for fit.
    EXPECT_EQ(checker.calls, 0);
}

}  // namespace
}  // namespace lumora::testing
