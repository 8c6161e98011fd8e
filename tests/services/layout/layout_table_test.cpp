// Table layout and cell wrapping on fixed metrics: every character, the blank included, 10 px
// wide; every text 20 px high, so a row of one line is 20 + 2 × 6 = 32 px.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/layout/layout.h"
#include "support/fake_measurer.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

using testing::FakeMeasurer;
using Lines = std::vector<std::string>;

TEST(WrapPlainText, BreaksAtBlanksThenBetweenCharacters) {
    FakeMeasurer m;
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"abcdefgh", {"abc", "def", "gh"}},
        {"ab cdefgh", {"ab", "cde", "fgh"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {""}},
        {"\n", {"", ""}},
        {"a\n ", {"a"}},  // a paragraph of blanks adds nothing once a line exists
        {" ", {""}},
        {"  ab", {"ab"}},  // blanks before the first word are lost
        {"a  b", {"a ", "b"}},
        {"ab  cd", {"ab ", "cd"}},   // of a run of blanks, those that fit stay at the line's end
        {"ab cd", {"ab", "cd"}},     // the blank that would join a word that does not fit goes
        {"abcd e", {"abc", "d e"}},  // the last piece of a broken word takes the next word
        {"a\tb\rc", {"a\tb", "c"}},  // a carriage return ends a paragraph as a line feed does
        {"a\r\nb\n\rc", {"a", "b", "", "c"}},
        {"é😀bc", {"é😀b", "c"}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(detail::wrap_plain_text(m, k.text, 30), k.lines) << k.text;
    }
    // Blanks inside a line that fits stay as typed.
    EXPECT_EQ(detail::wrap_plain_text(m, "a  b", 40), (Lines{"a  b"}));
    // A limit below 1 counts as 1: every character stands alone.
    EXPECT_EQ(detail::wrap_plain_text(m, "ab c", 0), (Lines{"a", "b", "c"}));
    EXPECT_EQ(detail::wrap_plain_text(m, "ab c", -5), (Lines{"a", "b", "c"}));
}

std::unique_ptr<TableComponent> table(const TableRows& rows, std::int64_t font_size = 24) {
    return std::make_unique<TableComponent>(rows, Fields{{"font_size", font_size}});
}

// The rows laid out are the visible ones and, unless they fill the rectangle, the first that
// does not fit, which shows in part; each has a cell for every column that starts inside the
// rectangle.
void expect_invariants(const TableLayout& layout) {
    const std::size_t visible = static_cast<std::size_t>(layout.visible_row_count);
    int visible_height = 0;
    for (std::size_t i = 0; i < std::min(visible, layout.row_heights.size()); ++i) {
        visible_height += layout.row_heights[i];
    }
    const bool in_part = layout.clipped_rows > 0 && visible_height < layout.rect.height;
    const std::size_t laid_out = visible + (in_part ? 1 : 0);
    const std::size_t shown_columns = static_cast<std::size_t>(
        std::min(layout.column_count,
                 (layout.rect.width + layout.column_width - 1) / layout.column_width));
    ASSERT_EQ(layout.row_heights.size(), laid_out);
    ASSERT_EQ(layout.cells.size(), laid_out * shown_columns);
    EXPECT_EQ(layout.visible_row_count + layout.clipped_rows, layout.row_count);
    for (const auto& cell : layout.cells) {
        const int rh = layout.row_heights[static_cast<std::size_t>(cell.row)];
        EXPECT_GE(rh, layout.row_height);
        EXPECT_LE(cell.text_height, rh - 2 * TABLE_CELL_PADDING_Y);
        EXPECT_EQ(cell.rect.height, rh);
        EXPECT_EQ(cell.rect.width, layout.column_width);
    }
}

TEST(LayoutTable, WithoutRowsOrColumnsNothingIsMeasured) {
    auto none = table({{"x"}});
    none->rows.clear();
    FakeMeasurer m;
    const auto empty = layout_table(m, *none, wxRect(5, 5, 100, 100));
    EXPECT_EQ(empty.rect, wxRect(5, 5, 100, 100));
    EXPECT_EQ(empty.row_count, 0);
    EXPECT_EQ(empty.column_count, 0);
    EXPECT_EQ(empty.visible_row_count, 0);
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_TRUE(empty.row_heights.empty());
    EXPECT_EQ(empty.row_height, 1);
    EXPECT_EQ(empty.column_width, 1);
    EXPECT_EQ(empty.clipped_rows, 0);

    none->rows = {{}, {}};
    const auto blank = layout_table(m, *none, wxRect(0, 0, 100, 100));
    EXPECT_EQ(blank.row_count, 2);
    EXPECT_EQ(blank.column_count, 0);
    EXPECT_EQ(blank.visible_row_count, 0);
    EXPECT_EQ(blank.clipped_rows, 0);
    EXPECT_EQ(m.font_selections, 0u);
    EXPECT_TRUE(m.measured.empty());
}

TEST(LayoutTable, EqualColumnsAndRowsAsTallAsTheirTallestCell) {
    auto t = table({{"Name", "Score", "Notes"}, {"Ann", "12"}, {"Bob", "7", "needs more time"}});
    FakeMeasurer m;
    const auto layout = layout_table(m, *t, wxRect(10, 20, 100, 500));
    expect_invariants(layout);
    EXPECT_EQ(layout.column_width, 33);  // 1 px left empty at the right
    EXPECT_EQ(layout.row_height, 32);
    // Text limit 33 - 12 = 21: two characters a line. "needs more time" → ne/ed/s/mo/re/ti/me.
    EXPECT_EQ(layout.cells[8].wrapped_lines, (Lines{"ne", "ed", "s", "mo", "re", "ti", "me"}));
    // "Ann" breaks to An/n.
    EXPECT_EQ(layout.row_heights, (std::vector<int>{3 * 20 + 12, 2 * 20 + 12, 7 * 20 + 12}));
    EXPECT_EQ(layout.cells[1].rect, wxRect(43, 20, 33, 72));
    EXPECT_EQ(layout.cells[5].rect, wxRect(76, 92, 33, 52));
    EXPECT_EQ(layout.cells[8].rect, wxRect(76, 144, 33, 152));
    // The short row is padded with an empty cell.
    EXPECT_EQ(layout.cells[5].text, "");
    EXPECT_EQ(layout.cells[5].wrapped_lines, (Lines{""}));
    EXPECT_EQ(layout.cells[5].text_width, 0);
    EXPECT_EQ(layout.cells[5].text_height, 20);
    EXPECT_FALSE(layout.cells[5].text_clipped);
    EXPECT_EQ(layout.cells[8].text_width, 20);
    EXPECT_EQ(layout.cells[8].text_height, 140);
    EXPECT_EQ(layout.visible_row_count, 3);
    EXPECT_EQ(layout.clipped_cells, 0);
    // The table's plain font stays selected: regular weight, the table's size.
    EXPECT_EQ(m.font().GetPointSize(), 24);
    EXPECT_EQ(m.font().GetWeight(), wxFONTWEIGHT_NORMAL);
}

TEST(LayoutTable, LeadingRowsThatFitAreVisible) {
    FakeMeasurer m;
    auto t = table({{"a"}, {"b"}, {"c"}, {"long long"}, {"d"}});
    // "long long" is 90 px, wider than the 88 px text limit: its row takes two lines.
    const auto layout = layout_table(m, *t, wxRect(0, 0, 100, 148));
    expect_invariants(layout);
    // 148 exactly: the fourth row ends on the bottom, and the fifth cannot show at all.
    EXPECT_EQ(layout.row_heights, (std::vector<int>{32, 32, 32, 52}));
    EXPECT_EQ(layout.visible_row_count, 4);
    EXPECT_EQ(layout.clipped_rows, 1);
    // Once a row does not fit no later row is visible, however short.
    const auto cut = layout_table(m, *t, wxRect(0, 0, 100, 147));
    expect_invariants(cut);
    EXPECT_EQ(cut.visible_row_count, 3);
    EXPECT_EQ(cut.clipped_rows, 2);
    // The row that does not fit shows in part, running on below the rectangle.
    EXPECT_EQ(cut.row_heights, (std::vector<int>{32, 32, 32, 52}));
    EXPECT_EQ(cut.cells[3].rect, wxRect(0, 96, 100, 52));
    EXPECT_EQ(cut.cells[3].wrapped_lines, (Lines{"long", "long"}));
}

// However long the table, only the rows and columns that can reach its box are wrapped and
// measured, and the analysis still counts every row.
TEST(LayoutTable, OnlyWhatCanReachTheBoxIsLaidOut) {
    TableRows rows;
    for (int i = 0; i < 30'000; ++i) {
        rows.push_back({"r" + std::to_string(i), "x"});
    }
    auto t = table(rows);
    FakeMeasurer m;
    // Rows of 32 px: 10 fit in 330 px, the eleventh shows in part.
    const auto layout = layout_table(m, *t, wxRect(0, 0, 200, 330));
    expect_invariants(layout);
    EXPECT_EQ(layout.row_count, 30'000);
    EXPECT_EQ(layout.visible_row_count, 10);
    EXPECT_EQ(layout.clipped_rows, 29'990);
    EXPECT_EQ(layout.cells.size(), 22u);
    EXPECT_EQ(layout.cells.back().row, 10);
    // Each cell is measured a bounded number of times, whatever the table's length.
    EXPECT_LT(m.measured.size(), 200u);
    for (const auto& text : m.measured_texts()) {
        EXPECT_LT(text.size(), 4u) << text;  // "r0" … "r10", "x", "Ag": no row past the 11th
    }

    // Columns past the right edge get no cell, but their text still makes a row taller and is
    // counted when it is clipped.
    FakeMeasurer narrow;
    narrow.with_width(U'W', 200);
    auto wide = table({{"a", "b", "c", "W"}, {"d", "e", "f", "g h i"}});
    const auto cut = layout_table(narrow, *wide, wxRect(0, 0, 3, 1000));
    expect_invariants(cut);
    EXPECT_EQ(cut.column_width, 1);
    EXPECT_EQ(cut.cells.size(), 6u);  // three columns start inside 3 px
    EXPECT_EQ(cut.clipped_cells, 8);  // every character is wider than 1 px, "W" included
    EXPECT_EQ(cut.row_heights, (std::vector<int>{32, 3 * 20 + 12}));  // "g h i": three lines
}

TEST(LayoutTable, ClippedCellsAreCountedInVisibleRowsOnly) {
    FakeMeasurer m;
    m.with_width(U'W', 200);
    auto t = table({{"W", "ok"}, {"fine", "W"}, {"W", "x"}});
    const auto layout = layout_table(m, *t, wxRect(0, 0, 200, 64));
    EXPECT_EQ(layout.visible_row_count, 2);
    EXPECT_TRUE(layout.cells[0].text_clipped);
    EXPECT_TRUE(layout.cells[3].text_clipped);
    EXPECT_EQ(layout.clipped_cells, 2);
    // A row that does not fit shows in part: clipped, not counted.
    const auto part = layout_table(m, *t, wxRect(0, 0, 200, 63));
    EXPECT_EQ(part.visible_row_count, 1);
    EXPECT_TRUE(part.cells[3].text_clipped);
    EXPECT_EQ(part.clipped_cells, 1);

    // A first row taller than the rectangle hides every row, and no cell is counted.
    const auto none = layout_table(m, *t, wxRect(0, 0, 200, 31));
    EXPECT_EQ(none.visible_row_count, 0);
    EXPECT_EQ(none.clipped_rows, 3);
    EXPECT_EQ(none.clipped_cells, 0);
}

TEST(LayoutTable, ColumnsNarrowerThanTheirPaddingHoldOneCharacterALine) {
    FakeMeasurer m;
    auto t = table({{"ab c", "x"}});
    const auto layout = layout_table(m, *t, wxRect(0, 0, 26, 1000));
    EXPECT_EQ(layout.column_width, 13);
    EXPECT_EQ(layout.cells[0].wrapped_lines, (Lines{"a", "b", "c"}));
    EXPECT_TRUE(layout.cells[0].text_clipped);
    EXPECT_TRUE(layout.cells[1].text_clipped);

    // Narrower than the number of columns: 1 px each, running past the right edge.
    auto wide = table({{"a", "b", "c", "d"}});
    const auto tiny = layout_table(m, *wide, wxRect(0, 0, 2, 1000));
    EXPECT_EQ(tiny.column_width, 1);
    // The columns that start inside the rectangle have cells; the rest run past its edge.
    ASSERT_EQ(tiny.cells.size(), 2u);
    EXPECT_EQ(tiny.cells[1].rect.x, 1);
}

}  // namespace
}  // namespace lumora
