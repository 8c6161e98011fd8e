/*
 * Checks the table editor's working copy without opening a window: each test builds a component,
 * takes a copy of it, edits the copy and reads back its rows, its indexes or the sentence to be
 * spoken. Cell positions and highlights count from 0 in the fields, while the spoken text counts
 * from 1. Edits stay in the copy until `apply_to` writes them into a component. Adding or removing
 * rows and columns does not renumber highlights or the heading count, so these can come to mean
 * another row or lie past the table.
 */
#include "ui/dialogs/table_working_copy.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

Fields headings(std::int64_t count) { return Fields{{"heading_rows", count}}; }

// Shared by several tests and const, so they change only components or copies built from it.
const TableRows MARKS = {{"Name", "Score"}, {"Ann", "17"}, {"Ben", "12"}};

TEST(TableWorkingCopy, OpensRectangularWithOneCellForAnEmptyTable) {
    TableComponent empty;
    // Emptied explicitly, so the case does not depend on the rows a default component starts with.
    // The copy must still hold one blank cell, because the current cell at 0, 0 has to exist.
    empty.rows.clear();
    TableWorkingCopy copy(empty);
    EXPECT_EQ(copy.rows, (TableRows{{""}}));
    EXPECT_EQ(copy.position_line(), "Cell 1, 1; table is 1 rows by 1 columns");
    EXPECT_EQ(copy.cell_description(), "Row 1 of 1, column 1 of 1. blank. Heading cell.");

    // The copy pads short rows with blanks to the widest row: `d` gains two cells to match the
    // three of the first row. The padding belongs to the copy alone, so the component's second row
    // keeps its single cell.
    const TableComponent ragged(TableRows{{"a", "b", "c"}, {"d"}});
    TableWorkingCopy wide(ragged);
    EXPECT_EQ(wide.rows, (TableRows{{"a", "b", "c"}, {"d", "", ""}}));
    EXPECT_EQ(wide.column_count(), 3);
    EXPECT_EQ(ragged.rows[1].size(), 1u) << "the component is not touched";
}

// One cell to describe. `row` and `column` count from 0, and `name` becomes part of the test's
// name, so it must be unique and use only letters, digits and underscores.
struct DescriptionCase {
    const char* name;
    TableRows rows;
    std::int64_t heading_rows;
    std::int64_t row, column;
    std::string position, description;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class Descriptions : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(Descriptions, SpeakTheCellAndItsPlace) {
    const DescriptionCase& c = GetParam();
    const TableComponent source(c.rows, headings(c.heading_rows));
    TableWorkingCopy copy(source);
    copy.current_row = c.row;
    copy.current_column = c.column;
    EXPECT_EQ(copy.position_line(), c.position);
    EXPECT_EQ(copy.cell_description(), c.description);
}

// The column's name comes from the first row, even under two heading rows, and is spoken only for
// cells below the headings and only when it is not blank. A cell is a heading when its row index
// is less than `heading_rows`: with 2, row index 1 ends in "Heading cell." and row index 2 is read
// as "column 2 of 2, Score. 12.". A no-break space counts as blank, like an ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Descriptions,
    ::testing::Values(
        DescriptionCase{"data_cell_under_a_heading", MARKS, 1, 2, 0,
                        "Cell 3, 1; table is 3 rows by 2 columns", "Row 3 of 3, column 1 of 2, Name. Ben."},
        DescriptionCase{"heading_cell", MARKS, 1, 0, 0, "Cell 1, 1; table is 3 rows by 2 columns",
                        "Row 1 of 3, column 1 of 2. Name. Heading cell."},
        DescriptionCase{"blank_heading_gives_no_column_part", {{"Name", " "}, {"Ann", "17"}}, 1, 1, 1,
                        "Cell 2, 2; table is 2 rows by 2 columns", "Row 2 of 2, column 2 of 2. 17."},
        DescriptionCase{"no_heading_rows", MARKS, 0, 1, 0, "Cell 2, 1; table is 3 rows by 2 columns",
                        "Row 2 of 3, column 1 of 2. Ann."},
        DescriptionCase{"second_of_two_heading_rows", MARKS, 2, 1, 1,
                        "Cell 2, 2; table is 3 rows by 2 columns",
                        "Row 2 of 3, column 2 of 2. 17. Heading cell."},
        DescriptionCase{"first_row_names_columns_under_two_headings", MARKS, 2, 2, 1,
                        "Cell 3, 2; table is 3 rows by 2 columns", "Row 3 of 3, column 2 of 2, Score. 12."},
        DescriptionCase{"blanks_read_as_blank_and_text_is_stripped", {{"Name"}, {" \xC2\xA0 "}, {"  x  "}}, 1, 1, 0,
                        "Cell 2, 1; table is 3 rows by 1 columns", "Row 2 of 3, column 1 of 1, Name. blank."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableWorkingCopy, MovesInReadingOrderWithoutWrapping) {
    const TableComponent source(TableRows{{"a", "b", "c"}, {"d", "e", "f"}});
    TableWorkingCopy copy(source);
    // Starts at the end of the first row, so one step forward must go to 1, 0 and one step back
    // must return to 0, 2. At the first and last cells of the table the same steps stay put.
    copy.current_column = 2;
    copy.move(1);
    EXPECT_EQ(std::make_pair(copy.current_row, copy.current_column), std::make_pair(std::int64_t{1}, std::int64_t{0}));
    copy.move(-1);
    EXPECT_EQ(std::make_pair(copy.current_row, copy.current_column), std::make_pair(std::int64_t{0}, std::int64_t{2}));
    copy.current_column = 0;
    copy.move(-1);
    EXPECT_EQ(std::make_pair(copy.current_row, copy.current_column), std::make_pair(std::int64_t{0}, std::int64_t{0}));
    copy.current_row = 1;
    copy.current_column = 2;
    copy.move(1);
    EXPECT_EQ(std::make_pair(copy.current_row, copy.current_column), std::make_pair(std::int64_t{1}, std::int64_t{2}));
    // Already on the last row, so this does nothing; of the two moves up that follow, the second
    // is the one stopped at row 0.
    copy.row_down();
    EXPECT_EQ(copy.current_row, 1);
    copy.row_up();
    copy.row_up();
    EXPECT_EQ(copy.current_row, 0);
}

TEST(TableWorkingCopy, RowsAddedAndRemovedKeepHighlightsAtTheirIndexes) {
    TableComponent source(MARKS);
    source.highlighted_rows = {1};
    TableWorkingCopy copy(source);
    copy.current_row = 2;
    EXPECT_EQ(copy.add_row().sentence, "Row added. Table now has 4 rows. Row 4 selected.");
    EXPECT_EQ(copy.current_row, 3);
    // The new row goes in below the current one, at index 1. The highlight stays the number 1, so
    // it passes from Ann's row to the blank one.
    copy.current_row = 0;
    copy.add_row();
    EXPECT_EQ(copy.rows[1], (std::vector<std::string>{"", ""}));
    EXPECT_EQ(copy.highlighted_rows, std::vector<std::int64_t>{1}) << "the new row carries it";
    // The table now has five rows. Removing the last leaves the current row past the end, so it
    // must fall back from 4 to 3.
    copy.current_row = 4;
    EXPECT_EQ(copy.remove_row().sentence, "Row 5 removed. Table now has 4 rows.");
    EXPECT_EQ(copy.current_row, 3);
    // Cuts the table to two rows, the smallest size at which a row is still removed and not merely
    // cleared.
    copy.rows.resize(2);
    copy.current_row = 1;
    const auto last = copy.remove_row();
    EXPECT_EQ(last.sentence, "Row 2 removed. Table now has 1 rows.");
    EXPECT_TRUE(last.focus_cell);
}

TEST(TableWorkingCopy, TheOnlyRowOrColumnIsClearedInstead) {
    const TableComponent source(TableRows{{"a", "b"}});
    TableWorkingCopy copy(source);
    // `focus_cell` is false when the row is only cleared and true after a real removal, so a
    // caller can tell the two outcomes apart.
    const auto row = copy.remove_row();
    EXPECT_EQ(row.sentence, "The table must keep at least one row. Row 1 cleared instead.");
    EXPECT_FALSE(row.focus_cell);
    EXPECT_EQ(copy.rows, (TableRows{{"", ""}}));

    const TableComponent column(TableRows{{"a"}, {"b"}});
    TableWorkingCopy narrow(column);
    const auto cleared = narrow.remove_column();
    EXPECT_EQ(cleared.sentence, "The table must keep at least one column. Column 1 cleared instead.");
    EXPECT_FALSE(cleared.focus_cell);
    EXPECT_EQ(narrow.rows, (TableRows{{""}, {""}}));
}

TEST(TableWorkingCopy, ColumnsAddedAndRemovedLeaveHighlightsPastTheTable) {
    TableComponent source(MARKS, headings(2));
    source.highlighted_columns = {1};
    TableWorkingCopy copy(source);
    // The current column is 0, so the blank column lands at index 1 and pushes Score to index 2.
    EXPECT_EQ(copy.add_column().sentence, "Column added. Table now has 3 columns. Column 2 selected.");
    EXPECT_EQ(copy.rows[0], (std::vector<std::string>{"Name", "", "Score"}));
    copy.current_column = 2;
    EXPECT_EQ(copy.remove_column().sentence, "Column 3 removed. Table now has 2 columns.");
    EXPECT_EQ(copy.current_column, 1);
    // One column is left after this, so highlight 1 points past the table and is kept all the
    // same.
    copy.remove_column();
    EXPECT_EQ(copy.highlighted_columns, std::vector<std::int64_t>{1});
    copy.current_row = 0;
    // Removing a heading row does not lower the count of 2, so Ann and Ben, now at indexes 0 and
    // 1, are both headings.
    copy.remove_row();
    EXPECT_EQ(copy.heading_rows, 2) << "the row that was row 3 is now a heading row";
}

TEST(TableWorkingCopy, PasteGrowsTheTableAndKeepsTheCurrentCell) {
    const TableComponent source(TableRows{{"a", "b"}, {"c", "d"}});
    TableWorkingCopy copy(source);
    copy.current_row = 1;
    copy.current_column = 1;
    // Pasting two rows by three columns at index 1, 1 needs 1 + 2 = 3 rows and 1 + 3 = 4 columns,
    // so the 2 by 2 table grows both ways and the new cells outside the pasted block are blank.
    EXPECT_EQ(copy.paste({{"1", "2", "3"}, {"4", "", ""}}),
              "Pasted 2 rows by 3 columns starting at row 2, column 2.");
    EXPECT_EQ(copy.rows, (TableRows{{"a", "b", "", ""}, {"c", "1", "2", "3"}, {"", "4", "", ""}}));
    EXPECT_EQ(std::make_pair(copy.current_row, copy.current_column), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    copy.current_row = 0;
    copy.current_column = 0;
    EXPECT_EQ(copy.paste({{"x"}}), "Pasted 1 row by 1 column starting at row 1, column 1.");
    // An empty grid gives a sentence and no edit: the first row still reads as the one-cell paste
    // left it.
    EXPECT_EQ(copy.paste({}), "The clipboard text is empty.");
    EXPECT_EQ(copy.rows[0], (std::vector<std::string>{"x", "b", "", ""}));
}

TEST(TableWorkingCopy, HighlightTogglesTurnOnAndOff) {
    const TableComponent source(MARKS);
    TableWorkingCopy copy(source);
    copy.current_row = 1;
    copy.current_column = 1;
    EXPECT_EQ(copy.toggle_highlight("cell"), "Cell 2, 2 highlight on.");
    EXPECT_EQ(copy.toggle_highlight("cell"), "Cell 2, 2 highlight off.");
    EXPECT_TRUE(copy.highlighted_cells.empty());
    copy.current_row = 2;
    EXPECT_EQ(copy.toggle_highlight("row"), "Row 3 highlight on.");
    EXPECT_EQ(copy.toggle_highlight("column"), "Column 2 highlight on.");
    EXPECT_EQ(copy.highlighted_rows, std::vector<std::int64_t>{2});
    EXPECT_EQ(copy.highlighted_columns, std::vector<std::int64_t>{1});
    EXPECT_TRUE(copy.highlighted_cells.empty()) << "a row highlight is no cell highlight";
}

TEST(TableWorkingCopy, HeadingToggleEndsOrExtendsTheHeading) {
    // Each case is the old count, the current row, the new count and the sentence. On a heading
    // row the heading ends just above it, so the count becomes the row's index (3 headings, row 1,
    // gives 1); below the headings it extends to include the row (1 heading, row 2, gives 3).
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>> cases = {
        {1, 0, 0, "0 heading rows."}, {1, 2, 3, "3 heading rows."}, {3, 1, 1, "1 heading row."}};
    for (const auto& [before, row, after, sentence] : cases) {
        const TableComponent source(MARKS, headings(before));
        TableWorkingCopy copy(source);
        copy.current_row = row;
        EXPECT_EQ(copy.toggle_heading_row(), sentence);
        EXPECT_EQ(copy.heading_rows, after);
    }
}

TEST(TableWorkingCopy, ApplyWritesEveryFieldAsItStands) {
    TableComponent target(TableRows{{"a"}, {"b", "c"}});
    const Fields before = target.to_dict();
    TableWorkingCopy copy(target);
    copy.current_column = 1;
    // Both highlights are set on column 1 before it is removed, so they refer to a column that no
    // longer exists when the copy is applied.
    copy.toggle_highlight("column");
    copy.toggle_highlight("cell");
    copy.remove_column();
    // More heading rows than the two the table has; `apply_to` writes the number without limiting
    // it.
    copy.heading_rows = 7;
    EXPECT_EQ(target.to_dict(), before);
    copy.apply_to(target);
    EXPECT_EQ(target.rows, (TableRows{{"a"}, {"b"}}));
    EXPECT_EQ(target.heading_rows, 7);
    EXPECT_EQ(target.highlighted_columns, std::vector<std::int64_t>{1});
    EXPECT_EQ(target.highlighted_cells, (std::vector<CellPosition>{{0, 1}}));
}

}  // namespace
}  // namespace lumora
