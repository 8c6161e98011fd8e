#pragma once
// Text copied from a spreadsheet, a word-processor table or a plain list, as a matrix of cells.
#include <cstdint>
#include <string_view>
#include <utility>

#include "components/models_table.h"
#include "core/fields.h"

namespace lumora {

// Rows of cell texts, top to bottom. parse_tabular_text gives a rectangle of at least one
// column; paste_matrix also takes ragged ones.
using Matrix = TableRows;

// Tab-separated when the text holds a tab anywhere, else comma-separated, read as CSV after
// the line ends are made LF and the line feeds at both ends removed; shorter rows are padded
// with empty cells. Text of line ends only gives no rows. Text that makes a larger table than
// an imported table file may be is refused as it is read, before the rows are built, with a
// ValueError the teacher hears.
Matrix parse_tabular_text(std::string_view text);

// Writes the matrix into the table with its top-left value at the start cell, growing the
// table to hold it; cells beyond a short matrix row keep their contents. The starts convert
// as whole numbers (fractions cut, negatives raised to 0) before the table is touched.
// Returns (height, width); (0, 0) for an empty matrix, which leaves the table untouched.
std::pair<std::int64_t, std::int64_t> paste_matrix(TableComponent& table, const Fields& start_row,
                                                   const Fields& start_column,
                                                   const Matrix& matrix);

}  // namespace lumora
