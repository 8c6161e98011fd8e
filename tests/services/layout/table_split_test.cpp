/*
 * Splits tables at a visible row count and checks both halves: the table passed in is cut down in
 * place, and the rows below go to a new board holding one continuation table under a copy of the
 * heading rows. Most tests build a numbered table, split it and read the first cells of both
 * parts, so a lost, doubled or misplaced row shows by its name. Highlights are followed too, since
 * their row numbers must be shifted for the continuation. One test takes the count from the real
 * layout, and others cover refusals, ragged rows and odd heading counts.
 */
#include "services/layout/table_split.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "services/layout/layout.h"
#include "support/fake_measurer.h"

namespace lumora {
namespace {

// Row i holds "r<i>" and "c<i>"; row 0 is the heading.
TableComponent numbered_table(int rows, std::int64_t heading_rows = 1) {
    TableRows cells;
    for (int i = 0; i < rows; ++i) {
        cells.push_back({"r" + std::to_string(i), "c" + std::to_string(i)});
    }
    // There are only two columns, so highlighted column 5 names none; the first test expects it to
    // come through the split unchanged in both tables.
    return TableComponent(cells, Fields{{"x", 0.1},
                                        {"y", 0.2},
                                        {"width", 0.7},
                                        {"height", 0.5},
                                        {"font_size", 30},
                                        {"heading_rows", heading_rows},
                                        {"highlighted_columns", {1, 5}}});
}

std::vector<std::string> first_cells(const TableComponent& t) {
    std::vector<std::string> out;
    for (const auto& row : t.rows) {
        out.push_back(row.at(0));
    }
    return out;
}

// Gives the component itself, not a copy, so the tests hold the SplitResult in a local while they
// use it. The cast to a reference throws if the component is not a table.
TableComponent& continuation_table(const SplitResult& r) {
    EXPECT_EQ(r.continuation()->components.size(), 1u);
    return dynamic_cast<TableComponent&>(*r.continuation()->components.at(0));
}

// Returns the text of the ValueError. When nothing is thrown, the returned words match neither
// message below, so the comparison in the caller fails.
std::string refusal(TableComponent& table, double visible) {
    try {
        split_table_at_visible_rows(table, visible, "Board 1");
    } catch (const ValueError& e) {
        return e.what();
    }
    return "not refused";
}

const std::string FITS = "The table already fits; there are no overflowing rows to split.";
const std::string NO_ROOM =
    "There is not enough visible space for a data row. Resize the table before splitting.";

TEST(TableSplit, KeepsTheVisibleRowsAndMovesTheRestUnderTheHeading) {
    auto table = numbered_table(10);
    // With 4 rows kept and 1 heading row, a moved row r becomes r - 4 + 1: row 6 turns into 3 and
    // cell row 7 into 4. Row 2 stays behind, and heading row 0 is highlighted in both tables.
    table.highlighted_rows = {0, 2, 6};
    table.highlighted_cells = {{7, 1}};
    const auto result = split_table_at_visible_rows(table, 4, "Board 2");

    EXPECT_EQ(result.kept_rows(), 4);
    EXPECT_EQ(result.moved_data_rows(), 6);
    EXPECT_EQ(first_cells(table), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
    EXPECT_EQ(table.heading_rows, 1);
    EXPECT_EQ(table.highlighted_rows, (std::vector<std::int64_t>{0, 2}));
    EXPECT_TRUE(table.highlighted_cells.empty());
    EXPECT_EQ(table.highlighted_columns, (std::vector<std::int64_t>{1, 5}));

    EXPECT_EQ(result.continuation()->name, "Board 2 \u2013 table continued");
    EXPECT_EQ(result.continuation()->teacher_notes, "");
    const auto& rest = continuation_table(result);
    EXPECT_EQ(first_cells(rest),
              (std::vector<std::string>{"r0", "r4", "r5", "r6", "r7", "r8", "r9"}));
    EXPECT_EQ(rest.heading_rows, 1);
    EXPECT_EQ(rest.highlighted_rows, (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(rest.highlighted_cells, (std::vector<CellPosition>{{4, 1}}));
    EXPECT_EQ(rest.highlighted_columns, (std::vector<std::int64_t>{1, 5}));
    EXPECT_EQ(rest.x, 0.1);
    EXPECT_EQ(rest.y, 0.2);
    EXPECT_EQ(rest.width, 0.7);
    EXPECT_EQ(rest.height, 0.5);
    EXPECT_EQ(rest.font_size, 30);
    // The continuation copies position, size and font but needs an id of its own, as it is a
    // separate component.
    EXPECT_NE(rest.id, table.id);

    // The two tables share no row.
    table.rows[0][0] = "changed";
    EXPECT_EQ(rest.rows[0][0], "r0");
}

TEST(TableSplit, AtTheLaidOutVisibleCountTheKeptRowsFitTheirBox) {
    auto table = numbered_table(10);
    testing::FakeMeasurer m;  // every row one line: 20 + 2 * 6 = 32 pixels
    // Four rows take 128 of the 130 pixels; a fifth would end at 160.
    const wxRect rect(0, 0, 400, 130);
    const auto before = layout_table(m, table, rect);
    ASSERT_EQ(before.visible_row_count, 4);
    const auto result = split_table_at_visible_rows(table, before.visible_row_count, "Board 1");
    const auto after = layout_table(m, table, rect);
    EXPECT_EQ(after.visible_row_count, after.row_count);
    EXPECT_EQ(after.clipped_rows, 0);
    // The continuation may still overflow; splitting it again goes on from its own count.
    auto& rest = continuation_table(result);
    // The continuation has 7 rows, r0 and r4 to r9. Four are visible again, so r0, r4, r5 and r6
    // stay and the second split moves r7 to r9.
    const auto next = layout_table(m, rest, rect);
    EXPECT_EQ(next.visible_row_count, 4);
    const auto again = split_table_at_visible_rows(rest, next.visible_row_count, "Board 2");
    EXPECT_EQ(first_cells(continuation_table(again)),
              (std::vector<std::string>{"r0", "r7", "r8", "r9"}));
}

TEST(TableSplit, AFractionOfAVisibleRowCountsAsNone) {
    auto table = numbered_table(10);
    // 3.9 is cut down to 3, not rounded to 4, so 10 - 3 = 7 rows move.
    const auto result = split_table_at_visible_rows(table, 3.9, "Board 2");
    EXPECT_EQ(result.kept_rows(), 3);
    EXPECT_EQ(result.moved_data_rows(), 7);
}

TEST(TableSplit, RefusesWhenEverythingFitsOrNoDataRowWouldStay) {
    struct Case {
        int rows;
        std::int64_t heading_rows;
        double visible;
        const std::string& message;
    };
    // The table fits when the visible count reaches its rows, or when headings take up all of
    // them. There is no room when the visible count does not go past the headings, as with 2
    // visible and 2 heading rows. The case {3, 5, 0} meets both conditions and must give the first
    // message.
    const Case cases[] = {
        {10, 1, 10, FITS},   {10, 1, 11, FITS},   {3, 3, 1, FITS},      {3, 5, 0, FITS},
        {10, 1, 1, NO_ROOM}, {10, 0, 0, NO_ROOM}, {10, 1, -2, NO_ROOM}, {10, 2, 2, NO_ROOM},
    };
    for (const auto& k : cases) {
        auto table = numbered_table(k.rows, k.heading_rows);
        table.highlighted_rows = {1};
        EXPECT_EQ(refusal(table, k.visible), k.message) << k.rows << " " << k.visible;
        // A refusal must leave the table as it was; even a heading count of 5 on 3 rows is not
        // corrected.
        EXPECT_EQ(table.row_count(), k.rows);
        EXPECT_EQ(table.heading_rows, k.heading_rows);
        EXPECT_EQ(table.highlighted_rows, (std::vector<std::int64_t>{1}));
    }
}

TEST(TableSplit, ATableWithoutHeadingRowsMovesItsRowsAlone) {
    auto table = numbered_table(5, 0);
    // Without headings a moved row r becomes r - 2, so 3 turns into 1. Row 9 lies past the end of
    // the table, yet it is shifted to 7 and not dropped.
    table.highlighted_rows = {1, 3, 9};
    const auto result = split_table_at_visible_rows(table, 2, "");
    EXPECT_EQ(result.continuation()->name, " \u2013 table continued");
    const auto& rest = continuation_table(result);
    EXPECT_EQ(first_cells(rest), (std::vector<std::string>{"r2", "r3", "r4"}));
    EXPECT_EQ(rest.heading_rows, 0);
    EXPECT_EQ(rest.highlighted_rows, (std::vector<std::int64_t>{1, 7}));
    EXPECT_EQ(table.highlighted_rows, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(result.moved_data_rows(), 3);
}

TEST(TableSplit, RaggedRowsArePaddedAndHeadingHighlightsShowOnBoth) {
    TableComponent table(TableRows{{"H1", "H2", "H3"}, {"a"}, {"b", "c"}, {}, {"d"}},
                         Fields{{"heading_rows", 1}});
    // Cell row 3 becomes 3 - 3 + 1 = 1 in the continuation, where the empty row now stands, padded
    // to the width of the widest row. The heading cell appears in both tables, and row 1 only in
    // the kept one.
    table.highlighted_cells = {{0, 2}, {1, 0}, {3, 1}};
    const auto result = split_table_at_visible_rows(table, 3, "Board 1");
    const auto& rest = continuation_table(result);
    for (const auto& row : table.rows) {
        EXPECT_EQ(row.size(), 3u);
    }
    for (const auto& row : rest.rows) {
        EXPECT_EQ(row.size(), 3u);
    }
    EXPECT_EQ(rest.rows, (TableRows{{"H1", "H2", "H3"}, {"", "", ""}, {"d", "", ""}}));
    EXPECT_EQ(table.highlighted_cells, (std::vector<CellPosition>{{0, 2}, {1, 0}}));
    EXPECT_EQ(rest.highlighted_cells, (std::vector<CellPosition>{{0, 2}, {1, 1}}));
}

TEST(TableSplit, AHeadingCountBelowZeroReadsAsNoHeading) {
    auto table = numbered_table(4, 0);
    // Set on the field after construction, the negative count reaches the split as it is. It must
    // act as 0: one visible row is then enough to keep r0, no row is repeated, and the
    // continuation stores 0, not -3.
    table.heading_rows = -3;
    const auto result = split_table_at_visible_rows(table, 1, "Board 1");
    EXPECT_EQ(first_cells(table), (std::vector<std::string>{"r0"}));
    EXPECT_EQ(first_cells(continuation_table(result)),
              (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_EQ(continuation_table(result).heading_rows, 0);
    EXPECT_EQ(result.moved_data_rows(), 3);
}

}  // namespace
}  // namespace lumora
