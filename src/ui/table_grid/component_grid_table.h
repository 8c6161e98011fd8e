#pragma once
// The grid editor's model: a working copy of a table (a clone of the component, so the rows,
// columns and highlights follow the table's own rules), served to a wxGrid. The component it
// is made from is never changed here. The cells stay UTF-8; they become wxString only where
// the grid reads or writes them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/grid.h>

#include "components/components.h"

namespace lumora {

class ComponentGridTable : public wxGridTableBase {
public:
    explicit ComponentGridTable(const TableComponent& component);
    ComponentGridTable(const ComponentGridTable&) = delete;
    ComponentGridTable& operator=(const ComponentGridTable&) = delete;

private:
    std::shared_ptr<TableComponent> copy_;

public:
    // The copy's fields. Always at least one row, all rows as wide, at least one cell wide.
    TableRows& rows;
    std::int64_t& heading_rows;
    // Taken over as the component has them: duplicates and indexes outside the table stay.
    std::vector<std::int64_t>& highlighted_rows;
    std::vector<std::int64_t>& highlighted_columns;
    std::vector<CellPosition>& highlighted_cells;

    // The grid calls these while it paints and edits, so they never throw: a cell outside the
    // table reads as empty and takes no text.
    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxString GetColLabelValue(int col) override;
    wxString GetRowLabelValue(int row) override;

    std::int64_t row_count() const;
    std::int64_t column_count() const;
    // The stored text of a cell; IndexError outside the table.
    const std::string& cell(std::int64_t row, std::int64_t col) const;
    // The first row's trimmed text while there are heading rows, else "Column N".
    std::string column_label(std::int64_t col) const;
    // "Row 1 of 5, column 2 of 3, Idea. Idea. Heading cell."; IndexError outside the table.
    std::string cell_description(std::int64_t row, std::int64_t col) const;
    // The same, as the cell reads once it holds `value`.
    std::string cell_description(std::int64_t row, std::int64_t col, const std::string& value) const;

    // Structure commands clamp their index and keep at least one row and one column. Each
    // returns the index for the cursor: the new row or column, or the one now in the deleted
    // one's place. An insertion that would move a highlight index past the largest there is
    // raises a ValueError and changes nothing.
    std::int64_t insert_row_after(std::int64_t row);
    std::int64_t remove_row(std::int64_t row);
    std::int64_t insert_column_after(std::int64_t col);
    std::int64_t remove_column(std::int64_t col);
    // Each returns whether the highlight is now on.
    bool toggle_row_highlight(std::int64_t row);
    bool toggle_column_highlight(std::int64_t col);
    bool toggle_cell_highlight(CellPosition at);
};

}  // namespace lumora
