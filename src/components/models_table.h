#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

// The cells of a table, row by row from the top; rows may differ in length until normalised.
using TableRows = std::vector<std::vector<std::string>>;

// One highlighted cell, zero-based; it may lie outside the table.
struct CellPosition {
    std::int64_t row = 0;
    std::int64_t column = 0;

    auto operator<=>(const CellPosition&) const = default;
};

class TableComponent : public BoardComponent {
public:
    explicit TableComponent(const Fields& named = Fields::object());
    // Empty rows give the default table, as a missing value does.
    explicit TableComponent(const TableRows& rows_, const Fields& named = Fields::object());

    TableRows rows;
    std::int64_t font_size = 24;
    std::int64_t heading_rows = 1;
    // Highlight lists keep insertion order, duplicates and entries outside the table.
    std::vector<std::int64_t> highlighted_rows;
    std::vector<std::int64_t> highlighted_columns;
    std::vector<CellPosition> highlighted_cells;

    std::int64_t row_count() const;
    // The length of the longest row; 0 without rows.
    std::int64_t column_count() const;

    // Pads the table to a rectangle of at least the given size; never removes or changes a cell.
    void normalise(std::int64_t minimum_rows = 1, std::int64_t minimum_columns = 1);

    // Normalise first; an index outside the normalised table (negative too) is an IndexError.
    std::string get_cell(std::int64_t row, std::int64_t column);
    void set_cell(std::int64_t row, std::int64_t column, std::string value);

    // Structure changes normalise first, clamp their index and move the heading and the
    // highlights with the content. Each returns the row or column to act on next.
    std::int64_t add_row(std::optional<std::int64_t> after = std::nullopt);
    std::int64_t remove_row(std::int64_t row);
    std::int64_t add_column(std::optional<std::int64_t> after = std::nullopt);
    std::int64_t remove_column(std::int64_t column);

    // Row and column toggles clamp into the table; the cell toggle and the query take any
    // position. A toggle returns whether the highlight is now on.
    bool toggle_row_highlight(std::int64_t row);
    bool toggle_column_highlight(std::int64_t column);
    bool toggle_cell_highlight(std::int64_t row, std::int64_t column);
    bool cell_is_highlighted(std::int64_t row, std::int64_t column) const;

    // An IndexError naming the table's size when the cell is outside the table as it stands.
    void check_cell(std::int64_t row, std::int64_t column) const;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

}  // namespace lumora
