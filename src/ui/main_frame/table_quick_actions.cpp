// Changes to one table straight from its context menu, at the remembered cell: toggling the
// highlight of the cell, its row or its column, and adding or deleting a row or a column there.
#include "ui/main_frame/main_frame.h"

#include <string>
#include <string_view>

namespace lumora {

namespace {

using Cell = std::pair<std::int64_t, std::int64_t>;

// The numbers spoken are the remembered ones, one-based, whatever index the table then used.
std::string n(std::int64_t index) { return std::to_string(index + 1); }
std::string on_off(bool on) { return on ? "on" : "off"; }

struct QuickAction {
    std::string_view key;
    // Runs the table operation at (row, column), moves the remembered cell where the
    // operation says, and gives the sentence.
    std::string (*run)(TableComponent& table, std::int64_t row, std::int64_t column, Cell& cell);
};

const QuickAction QUICK_ACTIONS[] = {
    {"cell-highlight",
     [](TableComponent& t, std::int64_t row, std::int64_t column, Cell&) {
         const bool on = t.toggle_cell_highlight(row, column);
         return "Cell " + n(row) + ", " + n(column) + " highlight " + on_off(on) + ".";
     }},
    {"row-highlight",
     [](TableComponent& t, std::int64_t row, std::int64_t, Cell&) {
         return "Row " + n(row) + " highlight " + on_off(t.toggle_row_highlight(row)) + ".";
     }},
    {"column-highlight",
     [](TableComponent& t, std::int64_t, std::int64_t column, Cell&) {
         return "Column " + n(column) + " highlight " + on_off(t.toggle_column_highlight(column)) +
                ".";
     }},
    {"add-row",
     [](TableComponent& t, std::int64_t row, std::int64_t, Cell& cell) {
         cell.first = t.add_row(row);
         return "Row added after row " + n(row) + ". Table now has " +
                std::to_string(t.row_count()) + " rows.";
     }},
    {"remove-row",
     [](TableComponent& t, std::int64_t row, std::int64_t, Cell& cell) {
         cell.first = t.remove_row(row);
         return "Row " + n(row) + " removed. Table now has " + std::to_string(t.row_count()) +
                " rows.";
     }},
    {"add-column",
     [](TableComponent& t, std::int64_t, std::int64_t column, Cell& cell) {
         cell.second = t.add_column(column);
         return "Column added after column " + n(column) + ". Table now has " +
                std::to_string(t.column_count()) + " columns.";
     }},
    {"remove-column",
     [](TableComponent& t, std::int64_t, std::int64_t column, Cell& cell) {
         cell.second = t.remove_column(column);
         return "Column " + n(column) + " removed. Table now has " +
                std::to_string(t.column_count()) + " columns.";
     }},
};

}  // namespace

// Every action is recorded, even one that left the table as it was (the history then adds no
// step), and the board is checked: an added row may no longer fit.
void MainFrame::table_quick_action(const std::shared_ptr<TableComponent>& table,
                                   const std::string& action, std::int64_t row,
                                   std::int64_t column) {
    for (const QuickAction& quick : QUICK_ACTIONS) {
        if (quick.key == action) {
            const std::string sentence = quick.run(*table, row, column, context_table_cell);
            finish_command(board_change().say(sentence).keep_selection().warn());
            return;
        }
    }
}

}  // namespace lumora
