#pragma once
// The legacy table editor's working copy of a table and its rules: the cells, the heading
// count, the three highlight lists and the current cell, with the description, the position
// line, the structure commands, the paste and the toggles. The dialog maps its controls onto
// it; nothing here knows a window. Commands return the sentence to speak.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "components/models_table.h"
#include "services/tables/tabular_import.h"

namespace lumora {

class TableWorkingCopy {
public:
    // A copy of the table's cells (one empty cell when it has none), made rectangular.
    explicit TableWorkingCopy(const TableComponent& component);

    TableRows rows;
    std::int64_t heading_rows = 0;
    std::vector<std::int64_t> highlighted_rows;
    std::vector<std::int64_t> highlighted_columns;
    std::vector<CellPosition> highlighted_cells;
    std::int64_t current_row = 0;
    std::int64_t current_column = 0;

    std::int64_t row_count() const;
    // The longest row's length; 1 when there are no rows.
    std::int64_t column_count() const;
    // At least one row of at least one cell, every row as long as the longest.
    void normalise_rows();
    // Normalises, then brings the current cell inside the table.
    void clamp_position();

    const std::string& current_text() const;
    // The text box's whole text, as typed.
    void set_current_text(std::string text);

    // "Row 3 of 3, column 1 of 2, Name. Ben." and so on.
    std::string cell_description() const;
    // "Cell 3, 1; table is 3 rows by 2 columns".
    std::string position_line() const;

    // Reading order, without wrapping round the table.
    void move(std::int64_t delta);
    void row_up();
    void row_down();

    struct Outcome {
        std::string sentence;
        // The text box takes the focus afterwards; clearing the last row or column leaves it.
        bool focus_cell = true;
    };
    Outcome add_row();
    Outcome remove_row();
    Outcome add_column();
    Outcome remove_column();
    // Writes the matrix from the current cell, growing the table right and down; the current
    // cell stays. An empty matrix changes nothing, and the sentence is CLIPBOARD_EMPTY.
    std::string paste(const Matrix& matrix);
    static constexpr const char* CLIPBOARD_EMPTY = "The clipboard text is empty.";
    // kind "cell", "row", or anything else for the column.
    std::string toggle_highlight(std::string_view kind);
    std::string toggle_heading_row();

    // Writes the cells, the heading count and the highlights as they stand, unvalidated.
    void apply_to(TableComponent& component);
};

}  // namespace lumora
