/*
 * Exercises the table component: conversion of named values, padding to a rectangle, cell access,
 * structural edits and highlights. Tables start from literal rows or from grid(), whose cells name
 * their original position, so that after an edit row_names() shows which rows moved. Edits pad
 * ragged rows first, then change the rows and shift the highlight indexes with them, so the tests
 * compare rows, heading count and highlights together. Row and column edits and toggles clamp
 * their positions, while cell access throws and cell highlights accept any position. Extreme
 * 64-bit indexes check that shifting fails instead of wrapping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/components.h"
#include "core/errors.h"

namespace lumora {
namespace {

using Indexes = std::vector<std::int64_t>;
using Cells = std::vector<CellPosition>;

// The table a component gets when no rows are given: one row of headings and two blank rows, all
// two wide. Many cases below rely on this size of three by two.
TableRows default_rows() { return {{"Heading 1", "Heading 2"}, {"", ""}, {"", ""}}; }

// A rows-by-columns table whose cells name their position, e.g. "r1c0".
TableComponent grid(int row_total, int column_total, const Fields& named = Fields::object()) {
    // Unless the named values say otherwise, the grid has one heading row and no highlights, as
    // the defaults do.
    TableRows rows;
    for (int r = 0; r < row_total; ++r) {
        rows.emplace_back();
        for (int c = 0; c < column_total; ++c) {
            rows.back().push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        }
    }
    return TableComponent(rows, named);
}

// Puts real NaN numbers into parsed JSON, which has no way to write one. The value is taken by
// copy, changed and returned, so the caller's data stays as it was.
Fields with_nan(Fields value) {
    if (value == "NaN!") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Lists and maps are walked alike. For a map the loop visits the values only, so keys are left
    // alone.
    if (value.is_structured()) {
        for (auto& child : value) {
            child = with_nan(child);
        }
    }
    return value;
}

TEST(Table, DefaultsAndLabel) {
    TableComponent t;
    EXPECT_EQ(t.kind, "table");
    EXPECT_EQ(t.rows, default_rows());
    EXPECT_EQ(t.font_size, 24);
    EXPECT_EQ(t.heading_rows, 1);
    EXPECT_TRUE(t.highlighted_rows.empty());
    EXPECT_TRUE(t.highlighted_columns.empty());
    EXPECT_TRUE(t.highlighted_cells.empty());
    EXPECT_EQ(t.label(), "Table: 3 rows by 2 columns");
}

TEST(Table, EmptyOrMissingRowsGiveOwnDefaultTable) {
    // Each of these counts as no rows at all. An empty list of rows therefore gives the default
    // table, unlike a list component, which keeps an empty list.
    for (const Fields& rows : {Fields::array(), Fields(nullptr), Fields(""), Fields(0)}) {
        TableComponent t(Fields{{"rows", rows}});
        EXPECT_EQ(t.rows, default_rows()) << rows.dump();
    }
    TableComponent a;
    TableComponent b(TableRows{});
    // Changing one default table must not show in another, which would happen if both held the
    // same rows.
    a.rows[1][0] = "changed";
    EXPECT_EQ(b.rows, default_rows());
    // Naming the rows as well as passing them is refused even when the named list is empty.
    EXPECT_THROW(TableComponent(TableRows{{"a"}}, Fields{{"rows", Fields::array()}}), TypeError);
    // The kind is not an accepted named value, which is why the tests that read a form back erase
    // it first.
    EXPECT_THROW(TableComponent(Fields{{"kind", "table"}}), TypeError);
}

TEST(Table, RowsKeepTheirShapeAndCellsReadAsText) {
    // Construction does not pad: an empty row stays empty and rows keep different lengths. A null
    // cell reads as empty text, though a null in place of a whole row is refused further down.
    TableComponent t(Fields{{"rows", {{"a"}, Fields::array(), {1, 2.5, true, nullptr, "x y"}}}});
    const TableRows expected = {{"a"}, {}, {"1", "2.5", "True", "", "x y"}};
    EXPECT_EQ(t.rows, expected);
}

TEST(Table, NamedValuesConvert) {
    // Numbers are brought to integers: "18" is parsed, 1.9 loses its fraction and becomes 1, and a
    // negative heading count is raised to 0. Repeated row highlights are kept. A cell position
    // uses its first two entries, so {1, 2, 9} becomes {1, 2}, while {3} and the empty list are
    // too short and are dropped without an error.
    TableComponent t(Fields{{"font_size", "18"},
                            {"heading_rows", -2},
                            {"highlighted_rows", {2, 2, 5}},
                            {"highlighted_columns", {1.9, "3"}},
                            {"highlighted_cells", {{1, 2, 9}, {3}, Fields::array(), {0, 1}}}});
    EXPECT_EQ(t.font_size, 18);
    EXPECT_EQ(t.heading_rows, 0);
    EXPECT_EQ(t.highlighted_rows, (Indexes{2, 2, 5}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{1, 3}));
    EXPECT_EQ(t.highlighted_cells, (Cells{{1, 2}, {0, 1}}));
    // The heading count is not tied to the rows.
    EXPECT_EQ(TableComponent(Fields{{"heading_rows", 7}}).heading_rows, 7);
    // Null and empty text both stand for no highlights.
    TableComponent none(Fields{{"highlighted_rows", nullptr}, {"highlighted_cells", ""}});
    EXPECT_TRUE(none.highlighted_rows.empty());
    EXPECT_TRUE(none.highlighted_cells.empty());
}

TEST(Table, BadValuesFailConstruction) {
    // JSON text, so that nested lists cannot be taken for maps; the text "NaN!" stands for a
    // NaN number, which the lesson reader lets through.
    struct Case {
        const char* named;
        // True when the value has the wrong shape or type, false when the type is acceptable but
        // no 64-bit integer can be made from it.
        bool type_error;
    };
    // Text is refused wherever a list is expected, so "12" is not taken as the entries 1 and 2.
    // The number 9223372036854775808 is one more than the largest 64-bit signed integer, so it
    // tests the exact edge of the range, where 1e300 is far outside.
    const Case cases[] = {
        {R"({"rows": "a,b"})", true},
        {R"({"rows": {"a": 1}})", true},
        {R"({"rows": [["a", "b"], "cd"]})", true},
        {R"({"rows": [null]})", true},
        {R"({"rows": [["a", [1, 2]]]})", true},
        {R"({"rows": [[{"a": 1}]]})", true},
        {R"({"font_size": "big"})", false},
        {R"({"font_size": "NaN!"})", false},
        {R"({"heading_rows": 1e300})", false},
        {R"({"heading_rows": 9223372036854775808})", false},
        {R"({"heading_rows": null})", true},
        {R"({"highlighted_rows": "12"})", true},
        {R"({"highlighted_rows": 3})", true},
        {R"({"highlighted_rows": [1e300]})", false},
        {R"({"highlighted_columns": [null]})", true},
        {R"({"highlighted_cells": [5]})", true},
        {R"({"highlighted_cells": ["12"]})", true},
        {R"({"highlighted_cells": [{"a": 1, "b": 2}]})", true},
        {R"({"highlighted_cells": [[0, "NaN!"]]})", false},
        {R"({"highlighted_cells": [["one", 0]]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // The marker is replaced after parsing, since the parser would refuse a bare NaN.
        const Fields named = with_nan(Fields::parse(c.named));
        if (c.type_error) {
            // The braces matter: with round brackets this statement would declare a new default
            // table called named, and nothing would be thrown.
            EXPECT_THROW(TableComponent{named}, TypeError);
        } else {
            EXPECT_THROW(TableComponent{named}, ValueError);
        }
    }
}

TEST(Table, NormalisePadsWithoutChangingCells) {
    // The longest row sets the width, here 3, and shorter rows gain empty cells at the end.
    TableComponent ragged(TableRows{{"a"}, {"b", "c", "d"}});
    ragged.normalise();
    EXPECT_EQ(ragged.rows, (TableRows{{"a", "", ""}, {"b", "c", "d"}}));

    TableComponent empty;
    // Rows are cleared by hand because the constructor replaces an empty list with the default
    // table. Normalising then yields the smallest table, one blank cell.
    empty.rows.clear();
    empty.normalise();
    EXPECT_EQ(empty.rows, (TableRows{{""}}));

    // Growing to four rows by three columns touches the rows only. The highlight at 9 lies outside
    // the table both before and after, and is neither dropped nor clamped.
    TableComponent one(TableRows{{"x"}}, Fields{{"heading_rows", 3}, {"highlighted_rows", {9}}});
    one.normalise(4, 3);
    EXPECT_EQ(one.rows, (TableRows{{"x", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}}));
    EXPECT_EQ(one.heading_rows, 3);
    EXPECT_EQ(one.highlighted_rows, (Indexes{9}));

    // Smaller minimums never shrink the table.
    TableComponent big = grid(3, 3);
    big.normalise(1, 1);
    EXPECT_EQ(big.row_count(), 3);
    EXPECT_EQ(big.column_count(), 3);
}

TEST(Table, CountsAndLabelUseRowsAsTheyStand) {
    // The column count is the length of the longest row, so this ragged table counts as four wide
    // although its first row has one cell.
    TableComponent t(TableRows{{"a"}, {"b", "c", "d", "e"}});
    EXPECT_EQ(t.row_count(), 2);
    EXPECT_EQ(t.column_count(), 4);
    EXPECT_EQ(t.label(), "Table: 2 rows by 4 columns");
    EXPECT_EQ(t.rows[0].size(), 1u);  // the label does not normalise
    EXPECT_EQ(TableComponent(TableRows{{"a"}}).label(), "Table: 1 rows by 1 columns");
    // With no rows there is no longest row, and the width is 0 instead of an error.
    t.rows.clear();
    EXPECT_EQ(t.column_count(), 0);
    EXPECT_EQ(t.label(), "Table: 0 rows by 0 columns");
}

TEST(Table, CellsReadAndWriteInsideTheNormalisedTable) {
    // Reading a cell pads the table first, so get_cell changes the rows of a ragged table. That is
    // why position (0, 1) can be read although the first row was given one cell.
    TableComponent t(TableRows{{"a"}, {"b", "c"}});
    EXPECT_EQ(t.get_cell(0, 1), "");  // padded by the read
    EXPECT_EQ(t.rows[0].size(), 2u);
    t.set_cell(1, 0, "new");
    EXPECT_EQ(t.get_cell(1, 0), "new");
    EXPECT_EQ(t.get_cell(1, 1), "c");
}

TEST(Table, CellIndexesOutsideTheTableAreIndexErrors) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    // The table is three by two, so {3, 0} and {0, 2} are just past its end. Negative indexes do
    // not count back from the end as they do in Python. The two extremes would expose an index
    // narrowed or shifted before it is checked.
    const std::pair<std::int64_t, std::int64_t> outside[] = {
        {3, 0}, {0, 2}, {-1, 0}, {0, -1}, {-4, -3}, {big, 0}, {0, small}};
    for (const auto& [row, column] : outside) {
        SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(column));
        TableComponent t;
        EXPECT_THROW(t.get_cell(row, column), IndexError);
        EXPECT_THROW(t.set_cell(row, column, "lost"), IndexError);
        // The default table is already rectangular, so padding has nothing to add and the rows
        // must be exactly as before.
        EXPECT_EQ(t.rows, default_rows());
    }
    // The normalisation done before the failed write stays.
    TableComponent ragged(TableRows{{"a"}, {"b", "c"}});
    EXPECT_THROW(ragged.set_cell(2, 0, "x"), IndexError);
    EXPECT_EQ(ragged.rows, (TableRows{{"a", ""}, {"b", "c"}}));
}

TEST(Table, DictionaryFormKeepsFieldOrderAndReadsBack) {
    TableComponent t(TableRows{{"a"}, {"b", "c"}},
                     Fields{{"id", "t1"},
                            {"heading_rows", 2},
                            {"highlighted_rows", {1}},
                            {"highlighted_cells", {{0, 1}}}});
    const Fields d = t.to_dict();
    std::vector<std::string> keys;
    for (const auto& item : d.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "x", "y", "width", "height", "id", "rows",
                                              "font_size", "heading_rows", "highlighted_rows",
                                              "highlighted_columns", "highlighted_cells"}));
    // The rows are written as they stand, still ragged: producing the form does not normalise the
    // table.
    EXPECT_EQ(d["rows"], Fields::parse(R"([["a"],["b","c"]])"));
    EXPECT_EQ(d["highlighted_columns"], Fields::array());
    EXPECT_EQ(d["highlighted_cells"], Fields::parse("[[0,1]]"));

    Fields named = d;
    named.erase("kind");
    // The kind travels as the first argument, so it must not be among the named values too. Equal
    // forms then show that no field was lost on the way.
    const ComponentPtr back = make_component("table", named);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->to_dict(), d);

    // Writes into a fresh form, at nested levels, must not reach the component's own rows or
    // positions.
    Fields written = t.to_dict();
    written["rows"][0][0] = "changed";
    written["highlighted_cells"][0][0] = 5;
    EXPECT_EQ(t.rows[0][0], "a");
    EXPECT_EQ(t.highlighted_cells, (Cells{{0, 1}}));
}

// The first cell of every row, which names the row's original position in a grid.
std::vector<std::string> row_names(const TableComponent& t) {
    std::vector<std::string> out;
    for (const auto& row : t.rows) {
        // Takes "r1" from "r1c0". A blank first cell marks an inserted row and "-" a row without
        // cells. Two characters are enough only while row numbers have one digit.
        out.push_back(row.empty() ? "-" : row[0].empty() ? "new" : row[0].substr(0, 2));
    }
    return out;
}

TEST(TableRows, AddRowClampsItsPositionAndFillsTheWidth) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    // The new row goes directly after the given one, so 1 gives index 2 and -1 gives index 0. No
    // position means the end. The largest integer also gives 3, so it has to be clamped before one
    // is added, or the sum would overflow.
    const struct {
        std::optional<std::int64_t> after;
        std::int64_t index;
    } cases[] = {{std::nullopt, 3}, {99, 3}, {big, 3}, {2, 3}, {1, 2}, {-1, 0}, {small, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after ? std::to_string(*c.after) : "none");
        // A heading count of 0 keeps heading growth out of this test.
        TableComponent t = grid(3, 2, Fields{{"heading_rows", 0}});
        EXPECT_EQ(t.add_row(c.after), c.index);
        // The next line indexes the rows, so a wrong count has to stop the test here.
        ASSERT_EQ(t.row_count(), 4);
        EXPECT_EQ(t.rows[static_cast<std::size_t>(c.index)], (std::vector<std::string>{"", ""}));
    }
    // A ragged table is normalised first, so the new row is as wide as the longest.
    TableComponent ragged(TableRows{{"a"}, {"b", "c", "d"}});
    EXPECT_EQ(ragged.add_row(), 2);
    EXPECT_EQ(ragged.rows, (TableRows{{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}}));
}

TEST(TableRows, AddRowInsideTheHeadingGrowsItAndShiftsHighlights) {
    // The heading count is 1 by default, so a row put in at index 0 falls inside the heading and
    // raises it to 2. Row highlights 0 and 2 move to 1 and 3, and cell (0, 1) to (1, 1). Column
    // highlights do not depend on rows and stay.
    TableComponent top = grid(3, 2, Fields{{"highlighted_rows", {0, 2}},
                                           {"highlighted_columns", {1}},
                                           {"highlighted_cells", {{0, 1}, {1, 0}}}});
    EXPECT_EQ(top.add_row(-1), 0);
    EXPECT_EQ(row_names(top), (std::vector<std::string>{"new", "r0", "r1", "r2"}));
    EXPECT_EQ(top.heading_rows, 2);
    EXPECT_EQ(top.highlighted_rows, (Indexes{1, 3}));
    EXPECT_EQ(top.highlighted_columns, (Indexes{1}));
    EXPECT_EQ(top.highlighted_cells, (Cells{{1, 1}, {2, 0}}));

    // Directly below the heading: the heading stays, highlights below it move.
    TableComponent below = grid(3, 2, Fields{{"highlighted_rows", {0, 1}},
                                             {"highlighted_cells", {{0, 1}, {1, 0}}}});
    // The insertion index 1 equals the heading count, which is already outside the heading.
    // Highlight 0 stays, and 1 becomes 2.
    EXPECT_EQ(below.add_row(0), 1);
    EXPECT_EQ(below.heading_rows, 1);
    EXPECT_EQ(below.highlighted_rows, (Indexes{0, 2}));
    EXPECT_EQ(below.highlighted_cells, (Cells{{0, 1}, {2, 0}}));
}

TEST(TableRows, RemoveRowDropsAndShiftsHighlights) {
    // Marks on the removed row disappear and those below move up by one: row 3 becomes 2 and cell
    // (4, 2) becomes (3, 2), while row 1 and cell (1, 0) are dropped.
    TableComponent t = grid(5, 3, Fields{{"highlighted_rows", {1, 3}},
                                         {"highlighted_columns", {2}},
                                         {"highlighted_cells", {{1, 0}, {4, 2}}}});
    EXPECT_EQ(t.remove_row(1), 1);
    EXPECT_EQ(row_names(t), (std::vector<std::string>{"r0", "r2", "r3", "r4"}));
    EXPECT_EQ(t.highlighted_rows, (Indexes{2}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{2}));
    EXPECT_EQ(t.highlighted_cells, (Cells{{3, 2}}));
    EXPECT_EQ(t.heading_rows, 1);
}

TEST(TableRows, RemoveRowClampsItsIndex) {
    // The result is the index of the row now standing where the removed one stood, or of the new
    // last row if there is none. Removing row 4 of five gives 3, while removing row 2 gives 2
    // again.
    const struct {
        std::int64_t row;
        const char* removed;
        std::int64_t next;
    } cases[] = {{4, "r4", 3},
                 {99, "r4", 3},
                 {std::numeric_limits<std::int64_t>::max(), "r4", 3},
                 {-5, "r0", 0},
                 {std::numeric_limits<std::int64_t>::min(), "r0", 0},
                 {2, "r2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TableComponent t = grid(5, 2);
        EXPECT_EQ(t.remove_row(c.row), c.next);
        // Looking for the name of the removed row shows which one went; the count alone would
        // accept the wrong row.
        const auto names = row_names(t);
        EXPECT_EQ(names.size(), 4u);
        EXPECT_EQ(std::count(names.begin(), names.end(), c.removed), 0);
    }
}

TEST(TableRows, RemoveRowCapsTheHeadingOnly) {
    // All three rows are headings, so whichever goes, the count is lowered to the two rows left.
    for (std::int64_t row = 0; row < 3; ++row) {
        TableComponent t = grid(3, 2, Fields{{"heading_rows", 3}});
        t.remove_row(row);
        EXPECT_EQ(t.heading_rows, 2) << row;
    }
    TableComponent five = grid(5, 2, Fields{{"heading_rows", 2}});
    // Removing a heading row does not lower the count while enough rows remain: two of the four
    // rows left are still headings, so the former third row becomes one.
    five.remove_row(0);
    EXPECT_EQ(five.heading_rows, 2);
}

TEST(TableRows, RemovingTheOnlyRowOrColumnBlanksIt) {
    // These marks deliberately reach outside the small tables below, so any clamping, shifting or
    // dropping would be seen.
    const Fields marks = {{"heading_rows", 4},
                          {"highlighted_rows", {0, 7}},
                          {"highlighted_columns", {0, 5}},
                          {"highlighted_cells", {{0, 0}}}};
    // The last row is blanked instead of removed, so the table keeps its width. Nothing moved, so
    // the highlights stay and even the heading count of 4 is not capped to the single row.
    TableComponent one_row = grid(1, 3, marks);
    EXPECT_EQ(one_row.remove_row(0), 0);
    EXPECT_EQ(one_row.rows, (TableRows{{"", "", ""}}));
    EXPECT_EQ(one_row.heading_rows, 4);
    EXPECT_EQ(one_row.highlighted_rows, (Indexes{0, 7}));
    EXPECT_EQ(one_row.highlighted_cells, (Cells{{0, 0}}));

    TableComponent one_column = grid(3, 1, marks);
    // Index 2 is clamped to the only column before it is blanked.
    EXPECT_EQ(one_column.remove_column(2), 0);
    EXPECT_EQ(one_column.rows, (TableRows{{""}, {""}, {""}}));
    EXPECT_EQ(one_column.highlighted_columns, (Indexes{0, 5}));
    EXPECT_EQ(one_column.highlighted_cells, (Cells{{0, 0}}));

    // An empty table becomes one blank cell rather than failing.
    TableComponent empty;
    empty.rows.clear();
    EXPECT_EQ(empty.remove_row(3), 0);
    EXPECT_EQ(empty.rows, (TableRows{{""}}));
}

TEST(TableColumns, AddColumnShiftsHighlightsAndKeepsTheHeading) {
    TableComponent t(TableRows{{"a", "b"}, {"c", "d"}}, Fields{{"highlighted_columns", {1}},
                                                              {"highlighted_rows", {1}},
                                                              {"highlighted_cells", {{0, 1}}}});
    // The column goes in after index 0, so highlight 1 becomes 2 and cell (0, 1) becomes (0, 2).
    // Row highlights and the heading count concern rows and stay.
    EXPECT_EQ(t.add_column(0), 1);
    EXPECT_EQ(t.rows, (TableRows{{"a", "", "b"}, {"c", "", "d"}}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{2}));
    EXPECT_EQ(t.highlighted_rows, (Indexes{1}));
    EXPECT_EQ(t.highlighted_cells, (Cells{{0, 2}}));
    EXPECT_EQ(t.heading_rows, 1);
    // Appending at index 3 leaves the highlight at 2; the insertion at the front then moves it to
    // 3.
    EXPECT_EQ(t.add_column(), 3);
    EXPECT_EQ(t.add_column(-8), 0);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"", "a", "", "b", ""}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{3}));
}

TEST(TableColumns, RemoveColumnDropsAndShiftsHighlights) {
    // Both entries for column 1 are dropped, and 2 becomes 1, leaving {0, 1}. The cell at row 5 is
    // outside the table but is kept, since only its column matters here. The short second row is
    // padded before the removal.
    TableComponent t(TableRows{{"a", "b", "c"}, {"d"}},
                     Fields{{"highlighted_columns", {0, 1, 2, 1}},
                            {"highlighted_cells", {{0, 1}, {1, 2}, {5, 0}}}});
    EXPECT_EQ(t.remove_column(1), 1);
    EXPECT_EQ(t.rows, (TableRows{{"a", "c"}, {"d", ""}}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{0, 1}));
    EXPECT_EQ(t.highlighted_cells, (Cells{{1, 1}, {5, 0}}));
    EXPECT_EQ(t.remove_column(99), 0);  // the last column went; the new last is 0
    EXPECT_EQ(t.rows, (TableRows{{"a"}, {"d"}}));
}

TEST(TableStructure, AnIndexTooLargeToShiftFailsWithoutChangingTheTable) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The first highlight could be shifted but the second has no larger value to move to. Finding
    // 0 unchanged afterwards shows that no part of the list was updated before the failure.
    TableComponent rows = grid(2, 2, Fields{{"highlighted_rows", {0, big}}});
    EXPECT_THROW(rows.add_row(-1), ValueError);
    EXPECT_EQ(rows.row_count(), 2);
    EXPECT_EQ(rows.heading_rows, 1);
    EXPECT_EQ(rows.highlighted_rows, (Indexes{0, big}));

    TableComponent heading = grid(2, 2, Fields{{"heading_rows", big}});
    // Index 1 lies inside this huge heading, so the heading would have to grow past the largest
    // integer.
    EXPECT_THROW(heading.add_row(0), ValueError);
    EXPECT_EQ(heading.row_count(), 2);

    // Even appending at index 2 has to shift a mark whose column is beyond the table, so it can
    // fail as well.
    TableComponent cells = grid(2, 2, Fields{{"highlighted_cells", {{0, 0}, {0, big}}}});
    EXPECT_THROW(cells.add_column(), ValueError);
    EXPECT_EQ(cells.column_count(), 2);
    EXPECT_EQ(cells.highlighted_cells, (Cells{{0, 0}, {0, big}}));
}

TEST(TableHighlights, RowAndColumnTogglesClampIntoTheTable) {
    TableComponent t;  // three rows of two
    // The result is true when the toggle added a highlight and false when it removed one. In this
    // table -3 is clamped to row 0 and 10 to row 2, so toggling row 0 afterwards takes the first
    // one away again.
    EXPECT_TRUE(t.toggle_row_highlight(-3));
    EXPECT_TRUE(t.toggle_row_highlight(10));
    EXPECT_EQ(t.highlighted_rows, (Indexes{0, 2}));
    EXPECT_FALSE(t.toggle_row_highlight(0));
    EXPECT_EQ(t.highlighted_rows, (Indexes{2}));
    EXPECT_TRUE(t.toggle_column_highlight(7));
    EXPECT_EQ(t.highlighted_columns, (Indexes{1}));

    TableComponent dup(Fields{{"highlighted_rows", {2, 1, 2}}});
    EXPECT_FALSE(dup.toggle_row_highlight(2));  // removes the first 2 only
    EXPECT_EQ(dup.highlighted_rows, (Indexes{1, 2}));

    TableComponent empty;
    empty.rows.clear();
    // With no rows there is no valid index to clamp to, and both toggles settle on 0.
    EXPECT_TRUE(empty.toggle_row_highlight(5));
    EXPECT_TRUE(empty.toggle_column_highlight(-5));
    EXPECT_EQ(empty.highlighted_rows, (Indexes{0}));
    EXPECT_EQ(empty.highlighted_columns, (Indexes{0}));
    EXPECT_TRUE(empty.rows.empty());  // toggles do not normalise
}

TEST(TableHighlights, CellToggleAndQueryTakeAnyPosition) {
    TableComponent t;
    // Unlike row and column toggles, a cell position is stored as given, here well outside the
    // table of three by two.
    EXPECT_TRUE(t.toggle_cell_highlight(9, 9));
    EXPECT_EQ(t.highlighted_cells, (Cells{{9, 9}}));
    EXPECT_TRUE(t.cell_is_highlighted(9, 9));
    EXPECT_FALSE(t.cell_is_highlighted(9, 8));
    EXPECT_FALSE(t.toggle_cell_highlight(9, 9));
    EXPECT_TRUE(t.highlighted_cells.empty());

    // A cell counts as highlighted if its row, its column or its own position is listed. The
    // comparison is plain equality, so a column of -1 matches only a query for -1 and does not
    // mean the last column.
    t.highlighted_rows = {1};
    t.highlighted_columns = {-1};
    EXPECT_TRUE(t.cell_is_highlighted(1, 5));
    EXPECT_TRUE(t.cell_is_highlighted(40, -1));
    EXPECT_FALSE(t.cell_is_highlighted(0, 0));
}

}  // namespace
}  // namespace lumora
