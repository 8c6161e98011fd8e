/*
 * Edits a table apart from its component and words the results as sentences. The constructor
 * copies the component's lists in and apply_to copies them back, with no link in between.
 * Positions are zero-based in the fields and one-based in the sentences. Cells are indexed without
 * checks, which relies on equally long rows and a current cell inside the table; the structure
 * commands and the paste restore both through clamp_position. A caller that sets the position
 * itself must call clamp_position before using the cell.
 */
#include "ui/dialogs/table_working_copy.h"

#include <algorithm>

#include "core/pytext.h"

namespace lumora {

namespace {

// Adds a plain "s" for any number but 1: "1 row", "0 rows", "3 rows".
std::string counted(std::int64_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::vector<std::string> empty_row(std::int64_t columns) {
    return std::vector<std::string>(static_cast<std::size_t>(columns));
}

// Removes the first occurrence and gives "off", or appends and gives "on".
template <typename T>
std::string toggled(std::vector<T>& list, const T& key) {
    const auto found = std::find(list.begin(), list.end(), key);
    if (found != list.end()) {
        list.erase(found);
        return "off";
    }
    // Added at the end, so the list keeps the order of toggling and is not sorted.
    list.push_back(key);
    return "on";
}

}  // namespace

TableWorkingCopy::TableWorkingCopy(const TableComponent& component)
    : rows(component.rows),
      heading_rows(component.heading_rows),
      highlighted_rows(component.highlighted_rows),
      highlighted_columns(component.highlighted_columns),
      highlighted_cells(component.highlighted_cells) {
    // The component's rows may be missing or of unequal length, and the accessors cannot cope with
    // either.
    normalise_rows();
}

std::int64_t TableWorkingCopy::row_count() const { return static_cast<std::int64_t>(rows.size()); }

std::int64_t TableWorkingCopy::column_count() const {
    std::size_t longest = 0;
    for (const auto& row : rows) {
        longest = std::max(longest, row.size());
    }
    // Rows that exist but hold no cells give 0 here, which normalise_rows raises to 1.
    return rows.empty() ? 1 : static_cast<std::int64_t>(longest);
}

void TableWorkingCopy::normalise_rows() {
    if (rows.empty()) {
        rows.push_back({""});
    }
    // Rows of 3, 1 and 2 cells all become 3 long; cells are added at the end and none is cut.
    const auto columns = static_cast<std::size_t>(std::max<std::int64_t>(1, column_count()));
    for (auto& row : rows) {
        if (row.size() < columns) {
            row.resize(columns);
        }
    }
}

void TableWorkingCopy::clamp_position() {
    normalise_rows();
    // After normalising there is at least one row, so the upper bound is never negative. In a
    // table of 3 rows, 5 becomes 2 and -1 becomes 0.
    current_row = std::max<std::int64_t>(0, std::min(current_row, row_count() - 1));
    current_column = std::max<std::int64_t>(0, std::min(current_column, column_count() - 1));
}

const std::string& TableWorkingCopy::current_text() const {
    return rows[static_cast<std::size_t>(current_row)][static_cast<std::size_t>(current_column)];
}

void TableWorkingCopy::set_current_text(std::string text) {
    rows[static_cast<std::size_t>(current_row)][static_cast<std::size_t>(current_column)] =
        std::move(text);
}

std::string TableWorkingCopy::cell_description() const {
    const std::string value = text::strip(current_text());
    const bool is_heading = current_row < heading_rows;
    std::string column_heading;
    // Only the first row supplies the column's heading, even with several heading rows. A heading
    // cell gets none, and a blank heading is left out.
    if (!is_heading && heading_rows > 0 && !rows.empty()) {
        const std::string candidate =
            text::strip(rows[0][static_cast<std::size_t>(current_column)]);
        if (!candidate.empty()) {
            column_heading = ", " + candidate;
        }
    }
    return "Row " + std::to_string(current_row + 1) + " of " + std::to_string(row_count()) +
           ", column " + std::to_string(current_column + 1) + " of " +
           std::to_string(column_count()) + column_heading + ". " +
           (value.empty() ? "blank" : value) + "." + (is_heading ? " Heading cell." : "");
}

std::string TableWorkingCopy::position_line() const {
    return "Cell " + std::to_string(current_row + 1) + ", " + std::to_string(current_column + 1) +
           "; table is " + std::to_string(row_count()) + " rows by " +
           std::to_string(column_count()) + " columns";
}

// Numbers the cells in reading order, moves along that line and splits the result again. In 3 rows
// by 2 columns, one step on from row 0, column 1 is 0 * 2 + 1 + 1 = 2, which is row 1, column 0.
// The bounds 0 and 5 hold the position at the ends.
void TableWorkingCopy::move(std::int64_t delta) {
    const std::int64_t columns = column_count();
    const std::int64_t last = row_count() * columns - 1;
    const std::int64_t flat =
        std::max<std::int64_t>(0, std::min(last, current_row * columns + current_column + delta));
    current_row = flat / columns;
    current_column = flat % columns;
}

// The column needs no check, as all rows are equally long.
void TableWorkingCopy::row_up() { current_row = std::max<std::int64_t>(0, current_row - 1); }

void TableWorkingCopy::row_down() { current_row = std::min(row_count() - 1, current_row + 1); }

TableWorkingCopy::Outcome TableWorkingCopy::add_row() {
    const std::int64_t index = current_row + 1;
    // The new row takes the present width, which keeps the table rectangular. On the last row the
    // index equals the row count, which insert accepts as the end.
    rows.insert(rows.begin() + index, empty_row(column_count()));
    current_row = index;
    clamp_position();
    return {"Row added. Table now has " + std::to_string(row_count()) + " rows. Row " +
            std::to_string(index + 1) + " selected."};
}

TableWorkingCopy::Outcome TableWorkingCopy::remove_row() {
    if (rows.size() == 1) {
        // The only row is emptied but keeps its width, so the columns survive.
        rows[0] = empty_row(column_count());
        clamp_position();
        return {"The table must keep at least one row. Row 1 cleared instead.", false};
    }
    // Taken before the erase, because the position may change below.
    const std::int64_t removed = current_row + 1;
    rows.erase(rows.begin() + current_row);
    // Removing row 3 of 3 selects row 2; removing row 1 keeps index 0, now the former row 2.
    current_row = std::min(current_row, row_count() - 1);
    clamp_position();
    return {"Row " + std::to_string(removed) + " removed. Table now has " +
            std::to_string(row_count()) + " rows."};
}

TableWorkingCopy::Outcome TableWorkingCopy::add_column() {
    const std::int64_t index = current_column + 1;
    // Every row gets its blank cell at the same index, so the cells to the right stay aligned.
    for (auto& row : rows) {
        row.insert(row.begin() + index, std::string());
    }
    current_column = index;
    clamp_position();
    return {"Column added. Table now has " + std::to_string(column_count()) + " columns. Column " +
            std::to_string(index + 1) + " selected."};
}

TableWorkingCopy::Outcome TableWorkingCopy::remove_column() {
    // Erasing the last column would leave rows without cells, so the texts are cleared instead.
    if (column_count() == 1) {
        for (auto& row : rows) {
            row[0].clear();
        }
        clamp_position();
        return {"The table must keep at least one column. Column 1 cleared instead.", false};
    }
    const std::int64_t removed = current_column + 1;
    for (auto& row : rows) {
        row.erase(row.begin() + current_column);
    }
    current_column = std::min(current_column, column_count() - 1);
    clamp_position();
    return {"Column " + std::to_string(removed) + " removed. Table now has " +
            std::to_string(column_count()) + " columns."};
}

std::string TableWorkingCopy::paste(const Matrix& matrix) {
    if (matrix.empty()) {
        return CLIPBOARD_EMPTY;
    }
    const auto height = static_cast<std::int64_t>(matrix.size());
    // The widest pasted row sets the width, since the rows may differ in length.
    std::int64_t width = 0;
    for (const auto& row : matrix) {
        width = std::max(width, static_cast<std::int64_t>(row.size()));
    }
    // Growth comes before writing, so the copy loop stays within the rows. With 2 by 2 cells and
    // the current cell at 1, 1, a matrix of 2 rows by 3 needs 1 + 2 = 3 rows and 1 + 3 - 2 = 2
    // extra columns.
    while (row_count() < current_row + height) {
        rows.push_back(empty_row(column_count()));
    }
    if (const std::int64_t extra = current_column + width - column_count(); extra > 0) {
        for (auto& row : rows) {
            row.resize(row.size() + static_cast<std::size_t>(extra));
        }
    }
    for (std::size_t r = 0; r < matrix.size(); ++r) {
        auto& target = rows[static_cast<std::size_t>(current_row) + r];
        // Runs to this row's own length, so a short pasted row leaves the cells beyond it as they
        // were.
        for (std::size_t c = 0; c < matrix[r].size(); ++c) {
            target[static_cast<std::size_t>(current_column) + c] = matrix[r][c];
        }
    }
    clamp_position();
    return "Pasted " + counted(height, "row") + " by " + counted(width, "column") +
           " starting at row " + std::to_string(current_row + 1) + ", column " +
           std::to_string(current_column + 1) + ".";
}

// The sentence uses one-based numbers, while the lists store the zero-based position.
std::string TableWorkingCopy::toggle_highlight(std::string_view kind) {
    const std::string row = std::to_string(current_row + 1);
    const std::string column = std::to_string(current_column + 1);
    if (kind == "cell") {
        return "Cell " + row + ", " + column + " highlight " +
               toggled(highlighted_cells, CellPosition{current_row, current_column}) + ".";
    }
    if (kind == "row") {
        return "Row " + row + " highlight " + toggled(highlighted_rows, current_row) + ".";
    }
    return "Column " + column + " highlight " + toggled(highlighted_columns, current_column) + ".";
}

std::string TableWorkingCopy::toggle_heading_row() {
    const std::int64_t row_number = current_row + 1;
    // On a row below the headings, the headings extend down to it: row 3 gives 3. On a heading
    // row, that row and those under it stop being headings: row 2 of 3 gives 1, and row 1 gives 0.
    heading_rows = row_number <= heading_rows ? std::max<std::int64_t>(0, current_row) : row_number;
    return counted(heading_rows, "heading row") + ".";
}

void TableWorkingCopy::apply_to(TableComponent& component) {
    // The rows are public and may have been changed directly, so they are squared up once more
    // before the copy.
    normalise_rows();
    component.rows = rows;
    component.heading_rows = heading_rows;
    component.highlighted_rows = highlighted_rows;
    component.highlighted_columns = highlighted_columns;
    component.highlighted_cells = highlighted_cells;
}

}  // namespace lumora
