#include "ui/table_grid/component_grid_table.h"

#include <algorithm>
#include <limits>

#include "core/errors.h"
#include "core/pytext.h"

namespace lumora {

namespace {

std::int64_t size_of(std::size_t n) { return static_cast<std::int64_t>(n); }

// Where a row or column goes that is inserted after `after`: 0..count, never overflowing.
std::int64_t insertion_index(std::int64_t after, std::int64_t count) {
    return after >= count ? count : std::max<std::int64_t>(0, after + 1);
}

std::int64_t& whole(std::int64_t& v) { return v; }
std::int64_t& row_of(CellPosition& c) { return c.row; }
std::int64_t& column_of(CellPosition& c) { return c.column; }

// Entries at or past `from` move one on; an index already the largest there is cannot.
template <typename T>
std::vector<T> shifted_on(std::vector<T> entries, std::int64_t& (*index)(T&), std::int64_t from,
                          const char* what) {
    for (T& entry : entries) {
        std::int64_t& v = index(entry);
        if (v >= from) {
            if (v == std::numeric_limits<std::int64_t>::max()) {
                throw ValueError(std::string("The ") + what + " is too large to move on by one.");
            }
            ++v;
        }
    }
    return entries;
}

// Drops the entries of the removed index; entries past it move one back. Order stays.
template <typename T>
void remove_index(std::vector<T>& entries, std::int64_t& (*index)(T&), std::int64_t removed) {
    std::erase_if(entries, [&](T& entry) { return index(entry) == removed; });
    for (T& entry : entries) {
        std::int64_t& v = index(entry);
        v -= v > removed ? 1 : 0;
    }
}

std::string decimal(std::int64_t v) { return std::to_string(v); }

}  // namespace

ComponentGridTable::ComponentGridTable(const TableComponent& component)
    : rows(component.rows.empty() ? TableRows{{std::string()}} : component.rows),
      heading_rows(component.heading_rows),
      highlighted_rows(component.highlighted_rows),
      highlighted_columns(component.highlighted_columns),
      highlighted_cells(component.highlighted_cells) {
    normalise();
}

void ComponentGridTable::normalise() {
    std::size_t width = 1;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    for (auto& row : rows) {
        row.resize(width);
    }
}

std::int64_t ComponentGridTable::row_count() const { return size_of(rows.size()); }

std::int64_t ComponentGridTable::column_count() const {
    std::size_t width = 1;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    return size_of(width);
}

int ComponentGridTable::GetNumberRows() {
    return static_cast<int>(std::min<std::int64_t>(row_count(), std::numeric_limits<int>::max()));
}

int ComponentGridTable::GetNumberCols() {
    return static_cast<int>(
        std::min<std::int64_t>(column_count(), std::numeric_limits<int>::max()));
}

const std::string& ComponentGridTable::cell(std::int64_t row, std::int64_t col) const {
    if (row < 0 || row >= row_count() || col < 0 ||
        col >= size_of(rows[static_cast<std::size_t>(row)].size())) {
        throw IndexError("That cell is outside the table, which has " + decimal(row_count()) +
                         " rows and " + decimal(column_count()) + " columns.");
    }
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

wxString ComponentGridTable::GetValue(int row, int col) {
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
    return wxString::FromUTF8("Row " + decimal(std::int64_t{row} + 1));
}

std::string ComponentGridTable::cell_description(std::int64_t row, std::int64_t col) const {
    std::string value = text::strip(cell(row, col));
    if (value.empty()) {
        value = "blank";
    }
    return "Row " + decimal(row + 1) + " of " + decimal(row_count()) + ", column " +
           decimal(col + 1) + " of " + decimal(column_count()) + ", " + column_label(col) + ". " +
           value + "." + (row < heading_rows ? " Heading cell." : "");
}

std::int64_t ComponentGridTable::insert_row_after(std::int64_t row) {
    const std::int64_t at = insertion_index(row, row_count());
    // Every shift is worked out before anything changes, so a refusal leaves the copy whole.
    auto new_rows = shifted_on(highlighted_rows, whole, at, "highlighted row number");
    auto new_cells = shifted_on(highlighted_cells, row_of, at, "highlighted cell's row number");
    rows.insert(rows.begin() + at, std::vector<std::string>(
                                       static_cast<std::size_t>(column_count())));
    highlighted_rows = std::move(new_rows);
    highlighted_cells = std::move(new_cells);
    if (heading_rows > at) {
        ++heading_rows;
    }
    return at;
}

std::int64_t ComponentGridTable::remove_row(std::int64_t row) {
    if (row_count() == 1) {
        rows.front().assign(static_cast<std::size_t>(column_count()), std::string());
        return 0;
    }
    const std::int64_t at = std::max<std::int64_t>(0, std::min(row, row_count() - 1));
    rows.erase(rows.begin() + at);
    remove_index(highlighted_rows, whole, at);
    remove_index(highlighted_cells, row_of, at);
    heading_rows = std::min(heading_rows, row_count());
    return std::min(at, row_count() - 1);
}

std::int64_t ComponentGridTable::insert_column_after(std::int64_t col) {
    const std::int64_t at = insertion_index(col, column_count());
    auto new_columns = shifted_on(highlighted_columns, whole, at, "highlighted column number");
    auto new_cells =
        shifted_on(highlighted_cells, column_of, at, "highlighted cell's column number");
    for (auto& r : rows) {
        r.insert(r.begin() + at, std::string());
    }
    highlighted_columns = std::move(new_columns);
    highlighted_cells = std::move(new_cells);
    return at;
}

std::int64_t ComponentGridTable::remove_column(std::int64_t col) {
    if (column_count() == 1) {
        for (auto& r : rows) {
            r.front().clear();
        }
        return 0;
    }
    const std::int64_t at = std::max<std::int64_t>(0, std::min(col, column_count() - 1));
    for (auto& r : rows) {
        r.erase(r.begin() + at);
    }
    remove_index(highlighted_columns, whole, at);
    remove_index(highlighted_cells, column_of, at);
    return std::min(at, column_count() - 1);
}

}  // namespace lumora
