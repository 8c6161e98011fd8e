/*
 * Holds a table of text cells with its heading row count and its row, column and cell highlights,
 * and keeps these in step as rows and columns come and go. Construction reads named values
 * leniently, so rows may differ in length and highlights may point outside the table. The cell
 * accessors and the add and remove methods therefore call normalise() first, which makes the rows
 * equally long, and only then index into them. Highlights are stored by position, so an insertion
 * or removal must also renumber them, which the shifted_on and without helpers do for whole rows,
 * whole columns and single cells alike.
 */
#include "components/models_table.h"

#include <algorithm>
#include <limits>

#include "core/convert.h"
#include "core/errors.h"
#include "core/pymath.h"

namespace lumora {

namespace {

// Three rows of two cells, with the first row matching the constructor's default of one heading
// row.
TableRows default_rows() {
    return {{"Heading 1", "Heading 2"}, {"", ""}, {"", ""}};
}

// A cell reads as text; an empty (null) cell reads as empty text. A list or map is no cell.
std::string read_cell(const Fields& cell) {
    if (cell.is_null()) {
        return {};
    }
    // Refused before conversion so that nested data does not end up as text in a cell; numbers and
    // other scalars go on to to_text.
    if (cell.is_array() || cell.is_object()) {
        throw TypeError(std::string("a table cell must be text, not ") + type_name(cell));
    }
    return to_text(cell);
}

// An empty list has no truth, so it gives the default table and not a table without rows. Rows are
// kept at the lengths given; padding is left to normalise().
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
        out.push_back(to_int_field(entry, key));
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
        // [4] is skipped without an error, while [1, 2, 9] is read as row 1, column 2. An entry
        // that is not a list at all has already raised TypeError.
        if (entry.size() < 2) {
            continue;
        }
        out.push_back({to_int_field(entry[0], "highlighted_cells"),
                       to_int_field(entry[1], "highlighted_cells")});
    }
    return out;
}

std::int64_t size_of(std::size_t n) { return static_cast<std::int64_t>(n); }

// The position after `after`, clamped into 0..count; none appends.
std::int64_t insert_position(std::optional<std::int64_t> after, std::int64_t count) {
    // Testing against the count first also keeps the addition below from overflowing, since the
    // largest integer returns here. With a count of 4, after 1 gives 2, after 3 gives 4, after 9
    // gives 4 and after -5 gives 0.
    if (!after || *after >= count) {
        return count;
    }
    return std::max<std::int64_t>(0, *after + 1);
}

// An index that moves one place on; an index from a file may already be the largest there is.
std::int64_t one_more(std::int64_t v, const char* what) {
    if (v == std::numeric_limits<std::int64_t>::max()) {
        throw ValueError(std::string("The ") + what + " is too large to move on by one.");
    }
    return v + 1;
}

// The index a highlight entry is keyed on along one axis.
std::int64_t& whole(std::int64_t& v) { return v; }
// These accessors return references so that the shared helpers can change one coordinate in place
// and leave the other alone.
std::int64_t& row_of(CellPosition& c) { return c.row; }
std::int64_t& column_of(CellPosition& c) { return c.column; }

// Entries whose index is at or past `from` move one on.
template <typename T>
std::vector<T> shifted_on(std::vector<T> entries, std::int64_t& (*index)(T&), std::int64_t from,
                          const char* what) {
    // The entries were passed by value, so this edits a copy and a throw from one_more leaves the
    // caller's list as it was. With from 2, {1, 2, 5} becomes {1, 3, 6}.
    for (T& entry : entries) {
        std::int64_t& v = index(entry);
        if (v >= from) {
            v = one_more(v, what);
        }
    }
    return entries;
}

// Drops the entries of the removed index; entries past it move one back.
template <typename T>
std::vector<T> without(const std::vector<T>& entries, std::int64_t& (*index)(T&),
                       std::int64_t removed) {
    std::vector<T> out;
    out.reserve(entries.size());
    // Each entry is copied because the index is changed through a reference while the source list
    // is const. Removing 2 from {1, 2, 5} gives {1, 4}.
    for (T entry : entries) {
        std::int64_t& v = index(entry);
        if (v != removed) {
            v -= v > removed ? 1 : 0;
            out.push_back(entry);
        }
    }
    return out;
}

// Toggles `value` in `list`: removes its first occurrence, or appends it.
template <typename T>
bool toggle(std::vector<T>& list, const T& value) {
    // The result tells which way it went: true when the value was appended, false when an entry
    // was taken out.
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) {
        list.erase(it);
        return false;
    }
    list.push_back(value);
    return true;
}

template <typename T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

TableComponent::TableComponent(const TableRows& rows_, const Fields& named)
    : TableComponent(with_leading(named, "rows", Fields(rows_))) {}

TableComponent::TableComponent(const Fields& named) : BoardComponent(ComponentKind::table, named) {
    // find_field gives a null pointer for an absent key, which read_rows accepts as a request for
    // the default table.
    rows = read_rows(find_field(named, "rows"));
    font_size = int_field(named, "font_size", 24);
    // A negative count becomes 0. There is no upper limit here, so the count may exceed the number
    // of rows until remove_row caps it.
    heading_rows = std::max<std::int64_t>(0, int_field(named, "heading_rows", 1));
    highlighted_rows = read_indexes(named, "highlighted_rows");
    highlighted_columns = read_indexes(named, "highlighted_columns");
    highlighted_cells = read_cells(named);
}

std::int64_t TableComponent::row_count() const { return size_of(rows.size()); }

// The longest row decides, so a table with rows of 3 and 1 cells has 3 columns even before it is
// padded. With no rows the result is 0.
std::int64_t TableComponent::column_count() const {
    std::size_t longest = 0;
    for (const auto& row : rows) {
        longest = std::max(longest, row.size());
    }
    return size_of(longest);
}

// Only ever grows the table: each target is the larger of the minimum and the present size, so no
// text is lost. Rows of 3 and 1 cells with a minimum of 2 columns both end with 3 cells.
void TableComponent::normalise(std::int64_t minimum_rows, std::int64_t minimum_columns) {
    const std::int64_t target_rows = std::max(minimum_rows, row_count());
    const std::int64_t target_columns = std::max(minimum_columns, column_count());
    // Added rows start without cells, so this has to precede the loop that pads them.
    rows.resize(static_cast<std::size_t>(target_rows));
    for (auto& row : rows) {
        if (size_of(row.size()) < target_columns) {
            row.resize(static_cast<std::size_t>(target_columns));
        }
    }
}

void TableComponent::check_cell(std::int64_t row, std::int64_t column) const {
    // The row is tested first because the last condition indexes rows with it. The column is
    // compared with that row's own length, so the check also holds for a table with uneven rows.
    if (row < 0 || row >= row_count() || column < 0 ||
        column >= size_of(rows[static_cast<std::size_t>(row)].size())) {
        throw IndexError("That cell is outside the table, which has " +
                         std::to_string(row_count()) + " rows and " +
                         std::to_string(column_count()) + " columns.");
    }
}

std::string TableComponent::get_cell(std::int64_t row, std::int64_t column) {
    // Reading can pad the table, which is why this method is not const; a short row then yields
    // empty text instead of an error.
    normalise();
    check_cell(row, column);
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TableComponent::set_cell(std::int64_t row, std::int64_t column, std::string value) {
    normalise();
    check_cell(row, column);
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(value);
}

std::int64_t TableComponent::add_row(std::optional<std::int64_t> after) {
    normalise();
    const std::int64_t i = insert_position(after, row_count());
    // Work out every shift before changing anything, so a failure leaves the table whole.
    auto new_rows = shifted_on(highlighted_rows, whole, i, "highlighted row number");
    // Only the row coordinate moves; the highlight stays in its column.
    auto new_cells = shifted_on(highlighted_cells, row_of, i, "highlighted cell's row number");
    // A row inserted among the headings becomes a heading itself. With one heading row, inserting
    // at 0 makes two, while inserting at 1, just below it, leaves one.
    const std::int64_t new_heading =
        i < heading_rows ? one_more(heading_rows, "heading row count") : heading_rows;

    // The new row takes the full column count, so the table stays rectangular after normalise().
    rows.insert(rows.begin() + i,
                std::vector<std::string>(static_cast<std::size_t>(column_count())));
    highlighted_rows = std::move(new_rows);
    highlighted_cells = std::move(new_cells);
    heading_rows = new_heading;
    return i;
}

std::int64_t TableComponent::remove_row(std::int64_t row) {
    normalise();
    // The last row is blanked and not erased, so the table keeps a row to edit; its highlights and
    // heading count stay too.
    if (row_count() == 1) {
        rows[0].assign(static_cast<std::size_t>(column_count()), std::string());
        return 0;
    }
    // An index outside the table removes the nearest row: in a table of 3 rows, 7 removes row 2
    // and -1 removes row 0.
    const std::int64_t i = clamp_value<std::int64_t>(row, 0, row_count() - 1);
    rows.erase(rows.begin() + i);
    highlighted_rows = without(highlighted_rows, whole, i);
    highlighted_cells = without(highlighted_cells, row_of, i);
    // Keeps the headings within the rows that remain: 3 headings in a table of 3 rows become 2.
    heading_rows = std::min(heading_rows, row_count());
    // Returns the row now standing in the removed one's place, or the new last row if the last was
    // removed: taking row 2 out of 3 returns 1.
    return std::min(i, row_count() - 1);
}

std::int64_t TableComponent::add_column(std::optional<std::int64_t> after) {
    normalise();
    const std::int64_t j = insert_position(after, column_count());
    // As in add_row, the shifted lists are built first, because an index that is already the
    // largest integer throws here, before any row has been touched.
    auto new_columns = shifted_on(highlighted_columns, whole, j, "highlighted column number");
    auto new_cells =
        shifted_on(highlighted_cells, column_of, j, "highlighted cell's column number");

    for (auto& r : rows) {
        // The same position is valid in each row only because normalise() made them equally long.
        r.insert(r.begin() + j, std::string());
    }
    highlighted_columns = std::move(new_columns);
    highlighted_cells = std::move(new_cells);
    return j;
}

std::int64_t TableComponent::remove_column(std::int64_t column) {
    normalise();
    // The last column is emptied and kept, along with its highlights.
    if (column_count() == 1) {
        for (auto& r : rows) {
            r[0].clear();
        }
        return 0;
    }
    const std::int64_t j = clamp_value<std::int64_t>(column, 0, column_count() - 1);
    for (auto& r : rows) {
        r.erase(r.begin() + j);
    }
    highlighted_columns = without(highlighted_columns, whole, j);
    highlighted_cells = without(highlighted_cells, column_of, j);
    // Gives the column that moved into the gap, or the new last one when the gap was at the end.
    return std::min(j, column_count() - 1);
}

bool TableComponent::toggle_row_highlight(std::int64_t row) {
    // The index is clamped before toggling, so row 10 of a 3-row table toggles row 2.
    return toggle(highlighted_rows, clamp_value<std::int64_t>(row, 0, row_count() - 1));
}

bool TableComponent::toggle_column_highlight(std::int64_t column) {
    return toggle(highlighted_columns, clamp_value<std::int64_t>(column, 0, column_count() - 1));
}

bool TableComponent::toggle_cell_highlight(std::int64_t row, std::int64_t column) {
    // The position is used exactly as given, without the clamping of the row and column versions.
    return toggle(highlighted_cells, CellPosition{row, column});
}

bool TableComponent::cell_is_highlighted(std::int64_t row, std::int64_t column) const {
    // The three kinds of highlight add up, so turning off a cell's own highlight leaves it
    // highlighted while its row or column still is.
    return contains(highlighted_rows, row) || contains(highlighted_columns, column) ||
           contains(highlighted_cells, CellPosition{row, column});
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
        // Each position goes out as a [row, column] pair, the shape and order that read_cells
        // expects.
        cells.push_back(Fields::array({cell.row, cell.column}));
    }
    out["highlighted_cells"] = std::move(cells);
}

}  // namespace lumora
