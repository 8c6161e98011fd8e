/*
 * Serves a wxGrid from a private clone of a table, whose fields the public references alias, so a
 * change made through the clone shows at once in what the grid reads. The grid's overrides check
 * bounds themselves and fall back quietly, while the 64-bit cell readers raise an error. Structure
 * commands are passed to the clone and send the grid no message: the caller must refresh it
 * afterwards.
 */
#include "ui/table_grid/component_grid_table.h"

#include <algorithm>
#include <limits>

#include "core/pytext.h"

namespace lumora {

namespace {

std::int64_t size_of(std::size_t n) { return static_cast<std::int64_t>(n); }

std::string decimal(std::int64_t v) { return std::to_string(v); }

}  // namespace

// `copy_` is declared before the references, so it exists when they bind to its fields. It must
// never be pointed at another table, or they would dangle.
ComponentGridTable::ComponentGridTable(const TableComponent& component)
    : copy_(std::static_pointer_cast<TableComponent>(component.clone())),
      rows(copy_->rows),
      heading_rows(copy_->heading_rows),
      highlighted_rows(copy_->highlighted_rows),
      highlighted_columns(copy_->highlighted_columns),
      highlighted_cells(copy_->highlighted_cells) {
    copy_->normalise();
}

std::int64_t ComponentGridTable::row_count() const { return copy_->row_count(); }

std::int64_t ComponentGridTable::column_count() const { return copy_->column_count(); }

int ComponentGridTable::GetNumberRows() {
    // The grid counts in int: a larger count is capped at the int maximum instead of wrapping,
    // perhaps to a negative number.
    return static_cast<int>(std::min<std::int64_t>(row_count(), std::numeric_limits<int>::max()));
}

int ComponentGridTable::GetNumberCols() {
    return static_cast<int>(
        std::min<std::int64_t>(column_count(), std::numeric_limits<int>::max()));
}

const std::string& ComponentGridTable::cell(std::int64_t row, std::int64_t col) const {
    // The check must come first, as the indexing below has none. The returned reference lasts only
    // until the rows or columns change.
    copy_->check_cell(row, col);
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

wxString ComponentGridTable::GetValue(int row, int col) {
    // The order matters: `row` is proved valid before it picks the row whose width limits `col`.
    if (row < 0 || row >= row_count() || col < 0 ||
        col >= size_of(rows[static_cast<std::size_t>(row)].size())) {
        return wxString();
    }
    return wxString::FromUTF8(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
}

void ComponentGridTable::SetValue(int row, int col, const wxString& value) {
    if (row < 0 || row >= row_count() || col < 0 ||
        col >= size_of(rows[static_cast<std::size_t>(row)].size())) {
        return;
    }
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = value.utf8_string();
}

std::string ComponentGridTable::column_label(std::int64_t col) const {
    if (heading_rows > 0 && !rows.empty() && col >= 0 && col < size_of(rows.front().size())) {
        // Only the first row names columns, however many heading rows there are. A first cell of
        // spaces strips to nothing, so column index 2 then reads "Column 3".
        std::string label = text::strip(rows.front()[static_cast<std::size_t>(col)]);
        if (!label.empty()) {
            return label;
        }
    }
    return "Column " + decimal(col + 1);
}

wxString ComponentGridTable::GetColLabelValue(int col) {
    return wxString::FromUTF8(column_label(col));
}

wxString ComponentGridTable::GetRowLabelValue(int row) {
    // Widened before adding 1, so the largest int index cannot overflow.
    return wxString::FromUTF8("Row " + decimal(std::int64_t{row} + 1));
}

std::string ComponentGridTable::cell_description(std::int64_t row, std::int64_t col) const {
    return cell_description(row, col, cell(row, col));
}

std::string ComponentGridTable::cell_description(std::int64_t row, std::int64_t col,
                                                 const std::string& text) const {
    // Called for its bounds check alone; the text described is the one passed in.
    static_cast<void>(cell(row, col));  // IndexError outside the table
    std::string value = text::strip(text);
    if (value.empty()) {
        value = "blank";
    }
    // In a 5 by 3 table with one heading row, a blank cell at (1, 0) under "Idea" gives "Row 2 of
    // 5, column 1 of 3, Idea. blank." The column label comes from the stored first row, so a new
    // text for a heading cell is read with the old label.
    return "Row " + decimal(row + 1) + " of " + decimal(row_count()) + ", column " +
           decimal(col + 1) + " of " + decimal(column_count()) + ", " + column_label(col) + ". " +
           value + "." + (row < heading_rows ? " Heading cell." : "");
}

// A ValueError from the copy passes through to the caller, which can announce it.
std::int64_t ComponentGridTable::insert_row_after(std::int64_t row) { return copy_->add_row(row); }

std::int64_t ComponentGridTable::remove_row(std::int64_t row) { return copy_->remove_row(row); }

std::int64_t ComponentGridTable::insert_column_after(std::int64_t col) {
    return copy_->add_column(col);
}

std::int64_t ComponentGridTable::remove_column(std::int64_t col) {
    return copy_->remove_column(col);
}

bool ComponentGridTable::toggle_row_highlight(std::int64_t row) {
    return copy_->toggle_row_highlight(row);
}

bool ComponentGridTable::toggle_column_highlight(std::int64_t col) {
    return copy_->toggle_column_highlight(col);
}

bool ComponentGridTable::toggle_cell_highlight(CellPosition at) {
    return copy_->toggle_cell_highlight(at.row, at.column);
}

}  // namespace lumora
