/*
 * Drives the table model behind the grid editor without opening a window. A ComponentGridTable is
 * built from a TableComponent, then exercised through the wxGrid calls for values and labels and
 * through its own commands that insert and remove rows and columns. The model edits a copy of the
 * rows, heading count and highlight lists, so the tests compare those members with literal values
 * and also look at whether the source stayed as it was. Indexes count from zero, while labels and
 * spoken descriptions count from one.
 */
#include "ui/table_grid/component_grid_table.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace lumora {
namespace {

using Indexes = std::vector<std::int64_t>;
using Cells = std::vector<CellPosition>;

// A table of `r` rows and `c` columns whose cells read "row,col".
std::shared_ptr<TableComponent> numbered(std::int64_t r, std::int64_t c, std::int64_t heading = 1) {
    TableRows rows;
    for (std::int64_t i = 0; i < r; ++i) {
        rows.emplace_back();
        for (std::int64_t j = 0; j < c; ++j) {
            rows.back().push_back(std::to_string(i) + "," + std::to_string(j));
        }
    }
    auto table = std::make_shared<TableComponent>(rows);
    // Assigned as given, so a case can ask for more heading rows than the table has, as the
    // one-row case with three does.
    table->heading_rows = heading;
    return table;
}

// The first cell of every row, which names the row it came from.
std::vector<std::string> row_names(const ComponentGridTable& model) {
    std::vector<std::string> out;
    for (const auto& row : model.rows) {
        // front() needs a cell in each row; the model provides one because its copy is at least
        // one column wide.
        out.push_back(row.front());
    }
    return out;
}

// The longest row sets the width: rows of 1, 3 and 0 cells all become 3 wide, filled up with empty
// strings. A table without rows, or with one row of no cells, becomes 1 by 1, which is why the
// last check can read cell (0, 0) in each case.
TEST(ComponentGridTable, WorkingCopyIsARectangleOfAtLeastOneCell) {
    TableComponent ragged(TableRows{{"a"}, {"b", "c", "d"}, {}});
    TableComponent no_rows;
    no_rows.rows.clear();
    TableComponent one_empty_row;
    one_empty_row.rows = {{}};
    struct Case {
        const char* name;
        // A reference, so the tables above must outlive the array of cases.
        const TableComponent& source;
        TableRows want;
    };
    const Case cases[] = {
        {"ragged", ragged, {{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}}},
        {"no rows", no_rows, {{""}}},
        {"one row of no cells", one_empty_row, {{""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentGridTable model(c.source);
        EXPECT_EQ(model.rows, c.want);
        EXPECT_EQ(model.GetNumberRows(), static_cast<int>(c.want.size()));
        EXPECT_EQ(model.GetNumberCols(), static_cast<int>(c.want.front().size()));
        EXPECT_EQ(model.GetValue(0, 0), wxString::FromUTF8(c.want[0][0]));
    }
}

TEST(ComponentGridTable, CellsPassThroughTheGridUnchangedAsUtf8) {
    TableComponent table(TableRows{{"  Größe  ", "x"}});
    ComponentGridTable model(table);
    // Text is converted from UTF-8 explicitly on both sides; a narrow literal handed straight to
    // wxString would be decoded by a conversion that depends on the locale.
    EXPECT_EQ(model.GetValue(0, 0), wxString::FromUTF8("  Größe  "));
    model.SetValue(0, 1, wxString::FromUTF8(" 日本 \t"));
    EXPECT_EQ(model.rows[0][1], " 日本 \t");
    EXPECT_EQ(model.cell(0, 1), " 日本 \t");
}

TEST(ComponentGridTable, OutsideTheTableTheGridReadsNothingAndCallersGetAnIndexError) {
    // The component is gone at the end of this statement, so the model must not lean on it
    // afterwards.
    ComponentGridTable model(*numbered(2, 2));
    const TableRows before = model.rows;
    // On a 2 by 2 table these are one step before the first row and column, one step past the last
    // ones, and a position far beyond both.
    for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {99, 99}}) {
        SCOPED_TRACE(::testing::Message() << r << "," << c);
        EXPECT_EQ(model.GetValue(r, c), wxString());
        model.SetValue(r, c, "x");
        EXPECT_THROW(model.cell(r, c), IndexError);
        EXPECT_THROW(model.cell_description(r, c), IndexError);
    }
    EXPECT_EQ(model.rows, before);
}

// A column's label is the trimmed text of its first-row cell while the heading count is above
// zero. Blank text or a count of 0 falls back to the column number, so index 1 reads "Column 2".
// Rows are labelled by number whatever they contain.
TEST(ComponentGridTable, LabelsComeFromTheFirstRowWhileThereAreHeadingRows) {
    struct Case {
        std::int64_t heading;
        std::string first_cell;
        std::string want;
    };
    const Case cases[] = {
        {1, "  Idea  ", "Idea"},
        {1, "   ", "Column 2"},
        {1, "", "Column 2"},
        {3, "Idea", "Idea"},
        {0, "Idea", "Column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_cell + " heading " + std::to_string(c.heading));
        TableComponent table(TableRows{{"Name", c.first_cell}, {"a", "b"}});
        table.heading_rows = c.heading;
        ComponentGridTable model(table);
        EXPECT_EQ(model.GetColLabelValue(1).utf8_string(), c.want);
        EXPECT_EQ(model.GetRowLabelValue(0), "Row 1");
        EXPECT_EQ(model.GetRowLabelValue(1), "Row 2");
    }
    ComponentGridTable model(*numbered(1, 2));
    // An index past the last column gets a numbered label instead of an error.
    EXPECT_EQ(model.GetColLabelValue(5), "Column 6");
}

TEST(ComponentGridTable, CellDescriptions) {
    TableComponent table(TableRows{{"Name", "Idea", "Example"},
                                   {" Ada ", "", ""},
                                   {"", "", ""},
                                   {"", "", "   "},
                                   {"", "", ""}});
    ComponentGridTable model(table);
    // The parts are position, column label, cell text and, for a row below the heading count,
    // "Heading cell." In the first row the label and the text come from the same cell, hence
    // "Idea. Idea."
    EXPECT_EQ(model.cell_description(0, 1), "Row 1 of 5, column 2 of 3, Idea. Idea. Heading cell.");
    EXPECT_EQ(model.cell_description(2, 2), "Row 3 of 5, column 3 of 3, Example. blank.");
    EXPECT_EQ(model.cell_description(1, 0), "Row 2 of 5, column 1 of 3, Name. Ada.");
    EXPECT_EQ(model.cell_description(3, 2), "Row 4 of 5, column 3 of 3, Example. blank.");
    // Trimming affects what is spoken, not what is stored: the three spaces read as "blank" and
    // stay in the cell.
    EXPECT_EQ(model.rows[3][2], "   ");
    // Label and suffix follow the current count, so setting it to 0 replaces "Idea" with "Column
    // 2" and drops "Heading cell."
    model.heading_rows = 0;
    EXPECT_EQ(model.cell_description(0, 1), "Row 1 of 5, column 2 of 3, Column 2. Idea.");
}

// One structure command on a numbered table and what it leaves.
struct StructureCase {
    const char* name;
    std::int64_t rows, cols, heading;
    // These lists may hold duplicates and indexes outside the table; the commands have to carry
    // both along.
    Indexes hl_rows, hl_cols;
    Cells hl_cells;
    std::function<std::int64_t(ComponentGridTable&)> act;
    // For an insertion, the index of the new row or column. For a removal, the index that was
    // removed, or the new last one if that is smaller: removing row 1 of two gives 0.
    std::int64_t want_result;
    std::int64_t want_rows, want_cols, want_heading;
    Indexes want_hl_rows, want_hl_cols;
    Cells want_hl_cells;
};

// An inserted row joins the headings if its index is below the heading count: with 2 headings,
// inserting after row 0 gives index 1 and 3 headings, but after row 1 gives index 2 and still 2. A
// removal keeps the count and bounds it by the rows left, so the next row may become a heading.
// Blanking the only row or column leaves the count and highlights untouched.
TEST(ComponentGridTable, StructureCommandsMoveHeadingAndHighlightsWithTheContent) {
    auto insert_row = [](std::int64_t r) { return [r](ComponentGridTable& m) { return m.insert_row_after(r); }; };
    auto remove_row = [](std::int64_t r) { return [r](ComponentGridTable& m) { return m.remove_row(r); }; };
    auto insert_col = [](std::int64_t c) { return [c](ComponentGridTable& m) { return m.insert_column_after(c); }; };
    auto remove_col = [](std::int64_t c) { return [c](ComponentGridTable& m) { return m.remove_column(c); }; };
    // Highlights at or past an inserted index go up by one: a new row 1 turns {1, 3, 3, 5} into
    // {2, 4, 4, 6}. Removing row 3 from the same list drops both 3s and lowers 5, leaving {1, 4}.
    // Positions past the end are brought into range first, so row 40 of three appends and -1
    // inserts at the top.
    const StructureCase cases[] = {
        {"insert inside the heading block", 5, 2, 2, {}, {}, {}, insert_row(0), 1, 6, 2, 3, {}, {}, {}},
        {"insert below the last heading row", 5, 2, 2, {}, {}, {}, insert_row(1), 2, 6, 2, 2, {}, {}, {}},
        {"insert after the last row appends", 5, 2, 2, {}, {}, {}, insert_row(4), 5, 6, 2, 2, {}, {}, {}},
        {"insert after a row past the end appends", 3, 2, 1, {}, {}, {}, insert_row(40), 3, 4, 2, 1, {}, {}, {}},
        {"insert at the top", 3, 2, 1, {}, {}, {}, insert_row(-1), 0, 4, 2, 2, {}, {}, {}},
        {"insert shifts highlights at or below", 6, 2, 1, {1, 3, 3, 5}, {1}, {{0, 1}, {1, 0}, {9, 9}},
         insert_row(0), 1, 7, 2, 1, {2, 4, 4, 6}, {1}, {{0, 1}, {2, 0}, {10, 9}}},
        {"remove drops and lowers highlights", 6, 2, 1, {1, 3, 3, 5}, {0}, {{3, 1}, {4, 0}, {9, 9}},
         remove_row(3), 3, 5, 2, 1, {1, 4}, {0}, {{3, 0}, {8, 9}}},
        {"remove a heading row keeps the count", 4, 2, 1, {}, {}, {}, remove_row(0), 0, 3, 2, 1, {}, {}, {}},
        {"remove bounds the heading count", 2, 2, 2, {}, {}, {}, remove_row(1), 0, 1, 2, 1, {}, {}, {}},
        {"remove past the end takes the last", 3, 2, 1, {}, {}, {}, remove_row(7), 1, 2, 2, 1, {}, {}, {}},
        {"remove the first", 3, 2, 1, {}, {}, {}, remove_row(0), 0, 2, 2, 1, {}, {}, {}},
        {"remove the only row blanks it", 1, 2, 3, {0, 4}, {1}, {{0, 0}}, remove_row(0), 0, 1, 2, 3,
         {0, 4}, {1}, {{0, 0}}},
        {"insert a column shifts highlights right of it", 2, 3, 1, {0}, {0, 1, 2, 7}, {{0, 1}, {1, 2}},
         insert_col(0), 1, 2, 4, 1, {0}, {0, 2, 3, 8}, {{0, 2}, {1, 3}}},
        {"insert after the last column appends", 2, 3, 1, {}, {2}, {{1, 2}}, insert_col(2), 3, 2, 4, 1,
         {}, {2}, {{1, 2}}},
        {"insert a column past the end appends", 2, 3, 1, {}, {}, {}, insert_col(99), 3, 2, 4, 1, {}, {}, {}},
        {"remove a column drops and lowers", 2, 4, 1, {1}, {1, 2, 3, 3, 9}, {{0, 2}, {1, 3}, {1, 1}},
         remove_col(2), 2, 2, 3, 1, {1}, {1, 2, 2, 8}, {{1, 2}, {1, 1}}},
        {"remove the last column", 2, 3, 1, {}, {}, {}, remove_col(5), 1, 2, 2, 1, {}, {}, {}},
        {"remove the only column blanks it", 3, 1, 1, {2}, {0}, {{1, 0}}, remove_col(0), 0, 3, 1, 1,
         {2}, {0}, {{1, 0}}},
    };
    std::vector<std::shared_ptr<TableComponent>> numbered_tables;
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is to the component itself, not to the vector's slot, so it stays valid
        // when the vector grows.
        TableComponent& table = *numbered_tables.emplace_back(numbered(c.rows, c.cols, c.heading));
        table.highlighted_rows = c.hl_rows;
        table.highlighted_columns = c.hl_cols;
        table.highlighted_cells = c.hl_cells;
        const Fields before = table.to_dict();
        ComponentGridTable model(table);
        EXPECT_EQ(c.act(model), c.want_result);
        EXPECT_EQ(model.row_count(), c.want_rows);
        for (const auto& row : model.rows) {
            EXPECT_EQ(std::int64_t(row.size()), c.want_cols);
        }
        EXPECT_EQ(model.heading_rows, c.want_heading);
        EXPECT_EQ(model.highlighted_rows, c.want_hl_rows);
        EXPECT_EQ(model.highlighted_columns, c.want_hl_cols);
        EXPECT_EQ(model.highlighted_cells, c.want_hl_cells);
        // The component and its lists are the model's source only.
        EXPECT_EQ(table.to_dict(), before);
    }
}

TEST(ComponentGridTable, StructureCommandsKeepTheContentInPlace) {
    ComponentGridTable model(*numbered(3, 2));
    model.insert_row_after(0);
    EXPECT_EQ(row_names(model), (std::vector<std::string>{"0,0", "", "1,0", "2,0"}));
    EXPECT_EQ(model.rows[1], (std::vector<std::string>{"", ""}));
    model.remove_row(2);
    EXPECT_EQ(row_names(model), (std::vector<std::string>{"0,0", "", "2,0"}));
    model.insert_column_after(-5);
    EXPECT_EQ(model.rows[0], (std::vector<std::string>{"", "0,0", "0,1"}));
    model.remove_column(1);
    EXPECT_EQ(model.rows[2], (std::vector<std::string>{"", "2,1"}));
    // One column is left, reading "0,1", "", "2,1"; removing the top row twice then leaves "2,1".
    model.remove_column(0);
    model.remove_row(0);
    model.remove_row(0);
    EXPECT_EQ(model.rows, (TableRows{{"2,1"}}));
    // The last row is emptied rather than removed, and the last column likewise, so the model
    // stays 1 by 1.
    model.remove_row(0);
    model.remove_column(0);
    EXPECT_EQ(model.rows, (TableRows{{""}}));
}

TEST(ComponentGridTable, AnInsertionThatWouldOverflowAHighlightChangesNothing) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    auto table = numbered(2, 2);
    table->highlighted_rows = {0, top};
    table->highlighted_columns = {top};
    ComponentGridTable model(*table);
    // The new row would be index 1, so highlight 0 could stay but the largest 64-bit value would
    // have to go up by one. The refusal must leave rows and both lists whole, with no part of the
    // insertion done.
    EXPECT_THROW(model.insert_row_after(0), ValueError);
    EXPECT_THROW(model.insert_column_after(0), ValueError);
    EXPECT_EQ(model.rows, numbered(2, 2)->rows);
    EXPECT_EQ(model.highlighted_rows, (Indexes{0, top}));
    EXPECT_EQ(model.highlighted_columns, (Indexes{top}));
    // Removing lowers it like any other index past the removed one.
    model.remove_row(1);
    EXPECT_EQ(model.highlighted_rows, (Indexes{0, top - 1}));
}

}  // namespace
}  // namespace lumora
