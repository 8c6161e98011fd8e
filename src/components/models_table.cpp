#include "components/models_table.h"

#include <algorithm>

#include "core/convert.h"
#include "core/errors.h"

namespace lumora {

namespace {

TableRows default_rows() {
    return {{"Heading 1", "Heading 2"}, {"", ""}, {"", ""}};
}

// A cell reads as text; an empty (null) cell reads as empty text. A list or map is no cell.
std::string read_cell(const Fields& cell) {
    if (cell.is_null()) {
        return {};
    }
    if (cell.is_array() || cell.is_object()) {
        throw TypeError(std::string("a table cell must be text, not ") + type_name(cell));
    }
    return to_text(cell);
}

TableRows read_rows(const Fields* value) {
    if (!value || !truth(*value)) {
        return default_rows();
    }
    if (!value->is_array()) {
        throw TypeError(std::string("table rows must be a list, not ") + type_name(*value));
    }
    TableRows out;
    out.reserve(value->size());
    for (const Fields& row : *value) {
        if (!row.is_array()) {
            throw TypeError(std::string("a table row must be a list of cells, not ") +
                            type_name(row));
        }
        std::vector<std::string> cells;
        cells.reserve(row.size());
        for (const Fields& cell : row) {
            cells.push_back(read_cell(cell));
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// A list of indexes; a value without truth gives an empty list.
std::vector<std::int64_t> read_indexes(const Fields& named, std::string_view key) {
    std::vector<std::int64_t> out;
    const Fields* value = find_field(named, key);
    if (!value || !truth(*value)) {
        return out;
    }
    if (!value->is_array()) {
        throw TypeError(std::string(key) + " must be a list, not " + type_name(*value));
    }
    for (const Fields& entry : *value) {
        out.push_back(to_int(entry));
    }
    return out;
}

// Entries with fewer than two items are skipped; items after the second are dropped.
std::vector<CellPosition> read_cells(const Fields& named) {
    std::vector<CellPosition> out;
    const Fields* value = find_field(named, "highlighted_cells");
    if (!value || !truth(*value)) {
        return out;
    }
    if (!value->is_array()) {
        throw TypeError(std::string("highlighted_cells must be a list, not ") +
                        type_name(*value));
    }
    for (const Fields& entry : *value) {
        if (!entry.is_array()) {
            throw TypeError(std::string("a highlighted cell must be a list of row and column, "
                                        "not ") +
                            type_name(entry));
        }
        if (entry.size() < 2) {
            continue;
        }
        out.push_back({to_int(entry[0]), to_int(entry[1])});
    }
    return out;
}

std::int64_t size_of(std::size_t n) { return static_cast<std::int64_t>(n); }

}  // namespace

TableComponent::TableComponent(const TableRows& rows_, const Fields& named)
    : TableComponent(with_leading(named, "rows", Fields(rows_))) {}

TableComponent::TableComponent(const Fields& named) : BoardComponent("table", named) {
    rows = read_rows(find_field(named, "rows"));
    font_size = int_field(named, "font_size", 24);
    heading_rows = std::max<std::int64_t>(0, int_field(named, "heading_rows", 1));
    highlighted_rows = read_indexes(named, "highlighted_rows");
    highlighted_columns = read_indexes(named, "highlighted_columns");
    highlighted_cells = read_cells(named);
}

std::int64_t TableComponent::row_count() const { return size_of(rows.size()); }

std::int64_t TableComponent::column_count() const {
    std::size_t longest = 0;
    for (const auto& row : rows) {
        longest = std::max(longest, row.size());
    }
    return size_of(longest);
}

void TableComponent::normalise(std::int64_t minimum_rows, std::int64_t minimum_columns) {
    const std::int64_t target_rows = std::max(minimum_rows, row_count());
    const std::int64_t target_columns = std::max(minimum_columns, column_count());
    rows.resize(static_cast<std::size_t>(target_rows));
    for (auto& row : rows) {
        if (size_of(row.size()) < target_columns) {
            row.resize(static_cast<std::size_t>(target_columns));
        }
    }
}

void TableComponent::check_cell(std::int64_t row, std::int64_t column) const {
    if (row < 0 || row >= row_count() || column < 0 ||
        column >= size_of(rows[static_cast<std::size_t>(row)].size())) {
        throw IndexError("That cell is outside the table, which has " +
                         std::to_string(row_count()) + " rows and " +
                         std::to_string(column_count()) + " columns.");
    }
}

std::string TableComponent::get_cell(std::int64_t row, std::int64_t column) {
    normalise();
    check_cell(row, column);
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TableComponent::set_cell(std::int64_t row, std::int64_t column, std::string value) {
    normalise();
    check_cell(row, column);
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(value);
}

std::string TableComponent::label() const {
    return "Table: " + std::to_string(row_count()) + " rows by " +
           std::to_string(column_count()) + " columns";
}

void TableComponent::write_fields(Fields& out) const {
    out["rows"] = rows;
    out["font_size"] = font_size;
    out["heading_rows"] = heading_rows;
    out["highlighted_rows"] = highlighted_rows;
    out["highlighted_columns"] = highlighted_columns;
    Fields cells = Fields::array();
    for (const auto& cell : highlighted_cells) {
        cells.push_back(Fields::array({cell.row, cell.column}));
    }
    out["highlighted_cells"] = std::move(cells);
}

}  // namespace lumora
