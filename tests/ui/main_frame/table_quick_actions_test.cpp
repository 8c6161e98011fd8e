// The table entries of the component context menu at the remembered cell.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

using Said = std::vector<std::string>;
using Cell = std::pair<std::int64_t, std::int64_t>;

// A table of the given rows and columns, cells named by their place ("r0c1").
std::shared_ptr<TableComponent> table_of(int rows, int columns, Fields named = Fields::object()) {
    // The rows are built as field data, so the table goes through the constructor that reads a
    // whole component from named fields.
    Fields cells = Fields::array();
    for (int r = 0; r < rows; ++r) {
        Fields row = Fields::array();
        for (int c = 0; c < columns; ++c) {
            row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        }
        cells.push_back(row);
    }
    named["rows"] = cells;
    // A font size given by the caller wins. The parameter is a copy, so filling in the default
    // does not touch the caller's fields.
    if (!named.contains("font_size")) {
        named["font_size"] = 12;
    }
    return std::make_shared<TableComponent>(named);
}

// Holds the steps shared by these tests: only() makes the given table the sole component on the
// board, and choose() opens its context menu and picks one entry by label. A frame must exist
// before choose() is called.
struct TableQuickActionsTest : MainFrameTest {
    std::shared_ptr<TableComponent> only(std::shared_ptr<TableComponent> table) {
        auto& f = frame ? *frame : make_frame();
        f.board->components.clear();
        f.board->add(table);
        f.refresh_components();
        // Resetting after the table is in place means that can_undo counts just the steps a test
        // takes. Speech is cleared last, so that the setup leaves nothing in the list.
        f.history->reset(*f.lesson);
        spoken->clear();
        return table;
    }
    void choose(const ComponentPtr& table, const std::string& entry) {
        // The pick is queued first because the menu is answered while it is being shown.
        menus->choose({entry});
        frame->show_component_context_menu(table);
    }
    std::vector<std::string> table_entries() const {
        const auto labels = menus->shown.back().labels();
        // Takes the labels at positions 19, 20 and 21 of the last menu shown, which are the three
        // highlight entries. A menu must have been shown already, and adding or removing an entry
        // above them shifts these positions.
        return {labels.begin() + 19, labels.begin() + 22};
    }
};

TEST_F(TableQuickActionsTest, TheCellAtStartIsTheTopLeftOne) {
    make_frame();
    const auto table = only(table_of(2, 2));
    // Labels and speech count from 1, while the stored cell counts from 0, so cell 1, 1 is (0, 0).
    choose(table, "Toggle highlight cell 1, 1");
    EXPECT_TRUE(table->cell_is_highlighted(0, 0));
    choose(table, "Toggle highlight cell 1, 1");
    EXPECT_FALSE(table->cell_is_highlighted(0, 0));
    choose(table, "Toggle highlight row 1");
    choose(table, "Toggle highlight column 1");
    EXPECT_EQ(*spoken, (Said{"Cell 1, 1 highlight on.", "Cell 1, 1 highlight off.",
                             "Row 1 highlight on.", "Column 1 highlight on."}));
    EXPECT_EQ(table->highlighted_rows, std::vector<std::int64_t>{0});
    EXPECT_EQ(table->highlighted_columns, std::vector<std::int64_t>{0});
}

TEST_F(TableQuickActionsTest, AddAndDeleteMoveTheRememberedCell) {
    auto& f = make_frame();
    const auto table = only(table_of(3, 2));
    // Third row, second column. Adding a row moves the remembered cell onto the new row, (3, 1).
    // Deleting that last row moves it back to (2, 1), since index 3 no longer exists. The column
    // steps do the same between 1 and 2.
    f.context_table_cell = {2, 1};
    choose(table, "Add row after");
    EXPECT_EQ(table->row_count(), 4);
    EXPECT_EQ(table->rows[3], (std::vector<std::string>{"", ""}));
    EXPECT_EQ(f.context_table_cell, (Cell{3, 1}));
    choose(table, "Delete row");  // the new last row
    EXPECT_EQ(f.context_table_cell, (Cell{2, 1}));
    choose(table, "Add column after");
    EXPECT_EQ(f.context_table_cell, (Cell{2, 2}));
    choose(table, "Delete column");
    EXPECT_EQ(f.context_table_cell, (Cell{2, 1}));
    EXPECT_EQ(*spoken, (Said{"Row added after row 3. Table now has 4 rows.",
                             "Row 4 removed. Table now has 3 rows.",
                             "Column added after column 2. Table now has 3 columns.",
                             "Column 3 removed. Table now has 2 columns."}));
    // Opened with no pick queued, just to read the labels, so it adds no undo step to the four
    // counted below.
    f.show_component_context_menu(table);
    EXPECT_EQ(table_entries(), (std::vector<std::string>{"Toggle highlight cell 3, 2",
                                                         "Toggle highlight row 3",
                                                         "Toggle highlight column 2"}));
    // One undo step each.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.history->can_undo());
        f.history->undo();
    }
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(TableQuickActionsTest, ARowAddedAfterTheHeadingGoesBelowIt) {
    auto& f = make_frame();
    const auto table = only(table_of(3, 2));
    f.context_table_cell = {0, 0};
    choose(table, "Add row after");
    // The new row takes index 1 and pushes "r1c0" down to index 2, while the heading still covers
    // one row.
    EXPECT_EQ(table->rows[1], (std::vector<std::string>{"", ""}));
    EXPECT_EQ(table->rows[2][0], "r1c0");
    EXPECT_EQ(table->heading_rows, 1);
    EXPECT_EQ(f.context_table_cell, (Cell{1, 0}));
}

TEST_F(TableQuickActionsTest, TheOnlyColumnIsBlankedAndStillSaidRemoved) {
    auto& f = make_frame();
    const auto table = only(table_of(2, 1));
    // A table keeps at least one column, so the cells are emptied, the count stays at 1 and the
    // remembered cell does not move.
    choose(table, "Delete column");
    EXPECT_EQ(table->rows, (std::vector<std::vector<std::string>>{{""}, {""}}));
    EXPECT_EQ(*spoken, Said{"Column 1 removed. Table now has 1 columns."});
    EXPECT_EQ(f.context_table_cell, (Cell{0, 0}));
}

TEST_F(TableQuickActionsTest, ACellFromALargerTableIsUsedAsRemembered) {
    auto& f = make_frame();
    const auto table = only(table_of(2, 2));
    // Row index 5 does not exist in a table of two rows, yet the labels are made from it
    // unchanged: row 6, column 1.
    f.context_table_cell = {5, 0};
    f.show_component_context_menu(table);
    EXPECT_EQ(table_entries(), (std::vector<std::string>{"Toggle highlight cell 6, 1",
                                                         "Toggle highlight row 6",
                                                         "Toggle highlight column 1"}));
    choose(table, "Toggle highlight row 6");
    // The row highlight is stored as index 1, the last row of the table, whereas the cell
    // highlight below keeps row index 5.
    EXPECT_EQ(table->highlighted_rows, std::vector<std::int64_t>{1});
    choose(table, "Toggle highlight cell 6, 1");
    EXPECT_TRUE(table->cell_is_highlighted(5, 0));
    EXPECT_EQ(*spoken, (Said{"Row 6 highlight on.", "Cell 6, 1 highlight on."}));
}

TEST_F(TableQuickActionsTest, ARowThatNoLongerFitsBringsTheWarning) {
    auto& f = make_frame();
    // A box just tall enough for its two rows, in steps well below a row's height.
    const auto table = only(table_of(2, 2, Fields{{"height", 0.05}, {"font_size", 20}}));
    // Grows the box by 0.01 until the visibility check says nothing, so the two rows just fit
    // whatever the font measures. Speech is cleared on each pass, or an old warning would keep the
    // loop going, and the 0.5 limit ends it if the warning never stops.
    for (f.announce_visibility_if_broken(); !spoken->empty(); f.announce_visibility_if_broken()) {
        ASSERT_LT(table->height, 0.5);
        table->height += 0.01;
        spoken->clear();
    }
    choose(table, "Add row after");
    // The third row no longer fits, and the order matters: first the result of the command, then
    // the warning.
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_EQ(spoken->front(), "Row added after row 1. Table now has 3 rows.");
    EXPECT_TRUE(spoken->back().starts_with("Warning: "));
}

}  // namespace
}  // namespace lumora::testing
