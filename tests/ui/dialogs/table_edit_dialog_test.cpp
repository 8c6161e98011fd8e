/*
 * Drives the table editor through its buttons, spins and keys and compares what it speaks, shows
 * and holds. Edits go to the dialog's working copy, and the component changes only when apply
 * runs. The fixture records speech in `said` and supplies the clipboard, so tests clear `said`
 * where they need the exact announcements of one act. A test that wants another table calls
 * make_table before open. Rows and columns count from 1 in the spins and in speech, but from 0 in
 * the stored vectors.
 */
#include "ui/dialogs/table_edit_dialog.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "table_edit_fixture.h"

namespace lumora {
namespace {

class TableEditDialogTest : public testing::TableEditFixture {};

// Collects the labels of buttons and static texts depth first, in creation order. GetLabel keeps
// the mnemonic markers, which is why "&Cancel" and "&OK" appear with theirs.
std::vector<std::string> button_labels(wxWindow* window) {
    std::vector<std::string> found;
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxStaticText*>(child)) {
            found.push_back(child->GetLabel().utf8_string());
        }
        for (const auto& inner : button_labels(child)) found.push_back(inner);
    }
    return found;
}

// ---- Opening ----------------------------------------------------------------------------------

// Where the focus goes is checked with real input, alone on the display (ui_input).

TEST_F(TableEditDialogTest, OpensOnTheFirstCellSpeakingNothing) {
    TableEditDialog& d = open();
    EXPECT_EQ(d.GetTitle(), "Edit table");
    // Wider where its rows need it (dialog_sizes_test), never smaller.
    EXPECT_GE(d.GetSize().x, 720);
    EXPECT_GE(d.GetSize().y, 500);
    // Loading the first cell on opening must not be announced by the editor.
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(cell_box(), "Name");
    EXPECT_EQ(position(), "Cell 1, 1; table is 3 rows by 2 columns");
    EXPECT_EQ(spins(), std::make_pair(1, 1));
    EXPECT_EQ(d.row_spin->GetMax(), 3);
    EXPECT_EQ(d.column_spin->GetMax(), 2);
    EXPECT_EQ(d.cell_text->GetName(), "Table cell contents");
    EXPECT_EQ(d.cell_text->GetToolTipText(), "");
    EXPECT_EQ(d.row_spin->GetName(), "Table row number");
    EXPECT_EQ(d.row_spin->GetHelpText(), "Choose the table row to edit.");
    EXPECT_EQ(d.column_spin->GetName(), "Table column number");
    EXPECT_EQ(d.font_size->GetName(), "Legacy table font size in points");
    EXPECT_EQ(d.font_size->GetHelpText(), "Set the table font size in points.");
    EXPECT_EQ(button_labels(&d),
              (std::vector<std::string>{
                  "Edit one table cell at a time. Row 1 is normally the heading row. Use "
                  "Previous/Next cell or Alt+Left/Alt+Right to move.",
                  "Row", "Column", "Cell 1, 1; table is 3 rows by 2 columns", "Cell contents",
                  "Previous cell", "Next cell", "Describe cell (F9)", "Add row after", "Remove row",
                  "Add column after", "Remove column", "Paste TSV/CSV at current cell",
                  "Toggle cell highlight", "Toggle row highlight", "Toggle column highlight",
                  "Toggle heading row", "Table font size", "&Cancel", "&OK"}));
}

// The editor needs a current cell, so a table with no rows is opened as one row of one empty cell.
// Apply writes that shape back, which means even an untouched OK turns no rows into {{""}}.
TEST_F(TableEditDialogTest, ATableWithoutRowsOpensAsOneEmptyCell) {
    make_table({}).rows.clear();
    TableEditDialog& d = open();
    EXPECT_EQ(d.row_spin->GetMin(), 1);
    EXPECT_EQ(d.row_spin->GetMax(), 1);
    EXPECT_EQ(d.column_spin->GetMax(), 1);
    EXPECT_EQ(position(), "Cell 1, 1; table is 1 rows by 1 columns");
    press(d.describe_btn);
    // An empty cell is spoken as "blank", and the first row counts as a heading here.
    EXPECT_EQ(last_said(), "Row 1 of 1, column 1 of 1. blank. Heading cell.");
    d.apply();
    EXPECT_EQ(component().rows, (TableRows{{""}}));
}

// Short rows in the working copy are padded with empty strings to the widest row: {"d"} becomes
// {"d", "", ""}. The column spin can then reach every cell of the grid.
TEST_F(TableEditDialogTest, RaggedRowsOpenAsTheWidestRow) {
    make_table({{"a", "b", "c"}, {"d"}});
    TableEditDialog& d = open();
    EXPECT_EQ(d.column_spin->GetMax(), 3);
    EXPECT_EQ(d.working.rows[1], (std::vector<std::string>{"d", "", ""}));
}

// ---- Moving -----------------------------------------------------------------------------------

TEST_F(TableEditDialogTest, NextAndPreviousWalkInReadingOrderWithTheSpinsFollowing) {
    // In a table two columns wide, Next goes from 1, 1 to 1, 2 and then wraps to 2, 1; Previous
    // wraps back to 1, 2. Cells below the heading row also speak their column's heading, as in
    // "column 1 of 2, Name. Ann."
    TableEditDialog& d = open();
    press(d.next_btn);
    EXPECT_EQ(last_said(), "Row 1 of 3, column 2 of 2. Score. Heading cell.");
    press(d.next_btn);
    EXPECT_EQ(spins(), std::make_pair(2, 1));
    EXPECT_EQ(cell_box(), "Ann");
    EXPECT_EQ(last_said(), "Row 2 of 3, column 1 of 2, Name. Ann.");
    press(d.previous_btn);
    EXPECT_EQ(spins(), std::make_pair(1, 2));
    // At the last cell Next stays where it is and speaks the cell again; Previous does the same at
    // the first. The user hears an answer to the key even when nothing moves.
    spin_to(d.row_spin, 3);
    spin_to(d.column_spin, 2);
    said.clear();
    press(d.next_btn);
    EXPECT_EQ(said, std::vector<std::string>{"Row 3 of 3, column 2 of 2, Score. 12."});
    spin_to(d.row_spin, 1);
    spin_to(d.column_spin, 1);
    said.clear();
    press(d.previous_btn);
    EXPECT_EQ(said, std::vector<std::string>{"Row 1 of 3, column 1 of 2. Name. Heading cell."});
}

TEST_F(TableEditDialogTest, ASpinChangeSpeaksTheCell) {
    TableEditDialog& d = open();
    spin_to(d.row_spin, 3);
    EXPECT_EQ(said, std::vector<std::string>{"Row 3 of 3, column 1 of 2, Name. Ben."});
    EXPECT_EQ(position(), "Cell 3, 1; table is 3 rows by 2 columns");
    EXPECT_EQ(cell_box(), "Ben");
}

// Text goes into the working copy as typed, with its blanks and line break, and is not trimmed.
// The component still holds "Score".
TEST_F(TableEditDialogTest, TypingChangesOnlyTheCurrentCellAndSaysNothing) {
    TableEditDialog& d = open();
    press(d.next_btn);
    said.clear();
    type("  Points \n");
    EXPECT_EQ(d.working.rows, (TableRows{{"Name", "  Points \n"}, {"Ann", "17"}, {"Ben", "12"}}));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(position(), "Cell 1, 2; table is 3 rows by 2 columns");
    EXPECT_EQ(spins(), std::make_pair(1, 2));
    EXPECT_EQ(component().rows[0][1], "Score");
    // Loading another cell never writes the box back.
    press(d.next_btn);
    press(d.previous_btn);
    EXPECT_EQ(cell_box(), "  Points \n");
    EXPECT_EQ(d.working.rows[1][0], "Ann");
}

// Setting a spin's value or range from code must not look like the user turning it, or each
// structure command would also speak the cell. The test's handler counts the events and skips them
// so that the dialog's own handler still runs.
TEST_F(TableEditDialogTest, SpinSettersRaiseNoSpinEvents) {
    TableEditDialog& d = open();
    int events = 0;
    for (wxSpinCtrl* spin : {d.row_spin, d.column_spin}) {
        spin->Bind(wxEVT_SPINCTRL, [&](wxSpinEvent& e) {
            ++events;
            e.Skip();
        });
    }
    spin_to(d.row_spin, 3);
    spin_to(d.column_spin, 2);
    // Reset here because the two moves above stand for user input and may count.
    events = 0;
    said.clear();
    // Removing the last row and column shrinks both ranges below the values shown.
    press(d.remove_row_btn);
    press(d.remove_column_btn);
    press(d.add_row_btn);
    // With false the cell is loaded silently, which is why `said` holds just the three messages of
    // the commands.
    d.load_cell(false);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"Row 3 removed. Table now has 2 rows.",
                                              "Column 2 removed. Table now has 1 columns.",
                                              "Row added. Table now has 3 rows. Row 3 selected."}));
    EXPECT_EQ(spins(), std::make_pair(3, 1));
}

// ---- Structure --------------------------------------------------------------------------------

TEST_F(TableEditDialogTest, StructureButtonsSpeakTheNewShape) {
    // New rows and columns go in after the current one and become current. From 3, 1 the added row
    // is 4 and the column stays 1; the added column is then 2, so Remove column takes that one
    // away again.
    TableEditDialog& d = open();
    spin_to(d.row_spin, 3);
    press(d.add_row_btn);
    EXPECT_EQ(last_said(), "Row added. Table now has 4 rows. Row 4 selected.");
    EXPECT_EQ(d.row_spin->GetMax(), 4);
    EXPECT_EQ(spins(), std::make_pair(4, 1));
    EXPECT_EQ(cell_box(), "");
    press(d.add_column_btn);
    EXPECT_EQ(last_said(), "Column added. Table now has 3 columns. Column 2 selected.");
    EXPECT_EQ(d.column_spin->GetMax(), 3);
    press(d.remove_column_btn);
    EXPECT_EQ(last_said(), "Column 2 removed. Table now has 2 columns.");
}

// The count is put into fixed text, so one row is still spoken as "1 rows". The row below moves up
// into the freed place, and its "b" is loaded into the cell box.
TEST_F(TableEditDialogTest, RemovingOneOfTwoRowsKeepsTheFixedWording) {
    make_table({{"a"}, {"b"}});
    TableEditDialog& d = open();
    press(d.remove_row_btn);
    EXPECT_EQ(last_said(), "Row 1 removed. Table now has 1 rows.");
    EXPECT_EQ(cell_box(), "b");
}

// The last row cannot be removed. Its cells are emptied and the width of two columns is kept, and
// the message says so.
TEST_F(TableEditDialogTest, TheOnlyRowIsClearedInstead) {
    make_table({{"a", "b"}});
    TableEditDialog& d = open();
    press(d.remove_row_btn);
    EXPECT_EQ(last_said(), "The table must keep at least one row. Row 1 cleared instead.");
    EXPECT_EQ(d.working.rows, (TableRows{{"", ""}}));
    EXPECT_EQ(cell_box(), "");
}

// ---- Paste ------------------------------------------------------------------------------------

TEST_F(TableEditDialogTest, PasteWritesTheBlockAtTheCurrentCell) {
    make_table({{"a", "b"}, {"c", "d"}});
    TableEditDialog& d = open();
    spin_to(d.row_spin, 2);
    spin_to(d.column_spin, 2);
    // Two lines, the wider with three cells, land at 2, 2, so the table grows to 3 rows and 1 + 3
    // = 4 columns. The line break at the end adds no third row, and the cells that the short
    // second line does not reach are empty.
    clipboard.held = "1\t2\t3\r\n4\r\n";
    press(d.paste_table_btn);
    EXPECT_EQ(last_said(), "Pasted 2 rows by 3 columns starting at row 2, column 2.");
    EXPECT_EQ(d.working.rows, (TableRows{{"a", "b", "", ""}, {"c", "1", "2", "3"}, {"", "4", "", ""}}));
    // Pasting keeps the current cell at the start of the block, and the box is loaded again with
    // its new value.
    EXPECT_EQ(spins(), std::make_pair(2, 2));
    EXPECT_EQ(cell_box(), "1");
    EXPECT_EQ(position(), "Cell 2, 2; table is 3 rows by 4 columns");
    // Each successful open must be paired with a close, since an open clipboard is kept from other
    // programs.
    EXPECT_EQ(clipboard.closed, clipboard.opened);
}

// The three refusals are a clipboard that cannot be opened, one without text, and one holding line
// breaks only. The first must not close what it did not open, so the totals are 2 opens and 2
// closes for three attempts.
TEST_F(TableEditDialogTest, PasteRefusalsChangeNothing) {
    TableEditDialog& d = open();
    const TableRows before = d.working.rows;
    clipboard.opens = false;
    press(d.paste_table_btn);
    EXPECT_EQ(last_said(), "Could not open the clipboard.");
    EXPECT_EQ(clipboard.closed, 0);
    clipboard.opens = true;
    clipboard.held.reset();
    press(d.paste_table_btn);
    EXPECT_EQ(last_said(), "The clipboard does not contain text.");
    clipboard.held = "\r\n\n\r";
    press(d.paste_table_btn);
    EXPECT_EQ(last_said(), "The clipboard text is empty.");
    EXPECT_EQ(d.working.rows, before);
    EXPECT_EQ(clipboard.opened, 2);
    EXPECT_EQ(clipboard.closed, 2);
}

// The handler is called directly, so the exception reaches EXPECT_THROW without crossing the event
// dispatch. The clipboard must be closed while the stack unwinds, and the rows stay as they were.
TEST_F(TableEditDialogTest, AFailedFetchStillClosesTheClipboard) {
    TableEditDialog& d = open();
    clipboard.throws = true;
    EXPECT_THROW(d.on_paste_tabular(), std::runtime_error);
    EXPECT_EQ(clipboard.closed, 1);
    EXPECT_EQ(d.working.rows, (TableRows{{"Name", "Score"}, {"Ann", "17"}, {"Ben", "12"}}));
}

// ---- Toggles ----------------------------------------------------------------------------------

TEST_F(TableEditDialogTest, TogglesSpeakTheirState) {
    TableEditDialog& d = open();
    spin_to(d.row_spin, 3);
    press(d.highlight_row_btn);
    EXPECT_EQ(last_said(), "Row 3 highlight on.");
    // The toggle sets how many rows from the top are headings. On row 3, outside the headings, it
    // makes rows 1 to 3 headings; on row 1, already a heading, it takes the count back to 0.
    press(d.heading_btn);
    EXPECT_EQ(last_said(), "3 heading rows.");
    spin_to(d.row_spin, 1);
    press(d.heading_btn);
    EXPECT_EQ(last_said(), "0 heading rows.");
    press(d.highlight_cell_btn);
    EXPECT_EQ(last_said(), "Cell 1, 1 highlight on.");
    press(d.highlight_column_btn);
    EXPECT_EQ(last_said(), "Column 1 highlight on.");
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(TableEditDialogTest, AltArrowsMoveAndSpeakAtTheEdgesToo) {
    open();
    // The helper returns false when the editor consumed the key and true when the key was passed
    // on.
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(said, std::vector<std::string>{"Row 1 of 3, column 1 of 2. Name. Heading cell."});
    EXPECT_FALSE(key(WXK_RIGHT, true, true));
    EXPECT_EQ(spins(), std::make_pair(1, 2));
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_FALSE(key(WXK_DOWN, true, false, true));
    EXPECT_FALSE(key(WXK_DOWN, true));
    // Three presses of Alt+Down from row 1 give rows 2, 3 and 3.
    EXPECT_EQ(spins(), std::make_pair(3, 2));
    // One message for each of the five keys so far: up, right and three times down. Entries 3 and
    // 4 are the last two presses, both on row 3.
    EXPECT_EQ(said.size(), 5u);
    EXPECT_EQ(said[3], said[4]) << "the last row speaks again";
    EXPECT_FALSE(key(WXK_LEFT, true));
    EXPECT_EQ(spins(), std::make_pair(3, 1));
}

// F9 is matched by its key code alone, while an arrow moves the cell only with Alt held. Plain
// arrows, Tab and Return must pass on, or editing in the box and moving between controls would
// stop working.
TEST_F(TableEditDialogTest, F9DescribesWithAnyModifiersAndOtherKeysPassOn) {
    TableEditDialog& d = open();
    for (const auto& [shift, alt] : {std::pair{false, false}, {true, false}, {false, true}}) {
        said.clear();
        EXPECT_FALSE(key(WXK_F9, alt, shift));
        EXPECT_EQ(said, std::vector<std::string>{"Row 1 of 3, column 1 of 2. Name. Heading cell."});
    }
    said.clear();
    for (const int code : std::initializer_list<int>{WXK_DOWN, WXK_LEFT, WXK_TAB, WXK_RETURN, 'a'}) {
        EXPECT_TRUE(key(code)) << code;
    }
    // Other modifiers without Alt do not turn the arrow into a move.
    EXPECT_TRUE(key(WXK_DOWN, false, true, true));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(spins(), std::make_pair(1, 1));
    // Escape goes on to the dialog, which cancels.
    d.Show();
    // Shown first, so that the hidden state afterwards proves that Escape closed the dialog.
    key(WXK_ESCAPE);
    EXPECT_FALSE(d.IsShown());
    EXPECT_TRUE(said.empty());
}

// ---- Writing back -----------------------------------------------------------------------------

TEST_F(TableEditDialogTest, ApplyWritesTheWorkingCopyAndTheFontSize) {
    TableComponent& table = make_table({{"Name", "Score"}, {"Ann", "17"}}, Fields{{"font_size", 30}});
    const std::string id = table.id;
    const double x = table.x;
    TableEditDialog& d = open();
    press(d.next_btn);
    type("Points");
    // Column 2 is highlighted and then removed, and its index 1 stays in the list after apply
    // although the table has only one column left. The text "Points" goes with the column.
    press(d.highlight_column_btn);
    press(d.remove_column_btn);
    // The current cell is still in row 1, which is a heading row, so the toggle leaves no heading
    // rows.
    press(d.heading_btn);
    d.font_size->SetValue(40);
    d.apply();
    EXPECT_EQ(table.rows, (TableRows{{"Name"}, {"Ann"}}));
    EXPECT_EQ(table.highlighted_columns, std::vector<std::int64_t>{1}) << "past the table, kept";
    EXPECT_EQ(table.heading_rows, 0);
    EXPECT_EQ(table.font_size, 40);
    // Apply changes the existing component in place; its identity and position must survive.
    EXPECT_EQ(table.id, id);
    EXPECT_EQ(table.x, x);
}

// Changes every kind of state the editor holds, then cancels. The dictionary taken before opening
// covers all stored fields, so anything written ahead of apply would show.
TEST_F(TableEditDialogTest, CancelAfterCommandsLeavesTheComponentAsItWas) {
    const Fields before = component().to_dict();
    TableEditDialog& d = open();
    d.Show();
    press(d.add_row_btn);
    type("new");
    press(d.highlight_cell_btn);
    press(d.heading_btn);
    clipboard.held = "x,y";
    press(d.paste_table_btn);
    d.font_size->SetValue(50);
    wxButton* cancel = dynamic_cast<wxButton*>(d.FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    press(cancel);
    EXPECT_FALSE(d.IsShown());
    EXPECT_EQ(component().to_dict(), before);
}

// The font size control widens its range to hold the stored value. If it clamped instead, pressing
// OK without a change would quietly resize the table's text.
TEST_F(TableEditDialogTest, AnUntouchedOkKeepsSizesOutsideTheUsualRange) {
    for (const int size : {80, 120, 6}) {
        TableComponent& table = make_table({{"a"}}, Fields{{"font_size", size}});
        TableEditDialog& d = open();
        EXPECT_EQ(d.font_size->GetValue(), size);
        d.apply();
        EXPECT_EQ(table.font_size, size);
    }
}

}  // namespace
}  // namespace lumora
