/*
 * Turns pasted text into a rectangular matrix and writes a matrix into a table. Parsing evens out
 * the line ends, picks a delimiter and hands the text to the CSV reader, whose callback checks the
 * import limits record by record. Pasting is a separate step that shares only the matrix type: it
 * grows the table first, then fills the cells.
 */
#include "services/tables/tabular_import.h"

#include <algorithm>
#include <string>

#include "core/convert.h"
#include "core/errors.h"
#include "services/tables/csv.h"
#include "services/tables/table_files.h"

namespace lumora {

namespace {

// CR LF, then a lone CR, become LF.
std::string with_line_feeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

// Only line feeds go: leading tabs or commas stay, since they stand for empty first cells and hold
// the columns in place. Expects text whose CRs are already converted.
std::string_view strip_line_feeds(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\n');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

const char* const PASTE_TOO_LARGE =
    "The pasted table is too large: it has more than 100,000 rows, 1,000 columns or 2,000,000 "
    "cells.";

std::size_t longest_row(const Matrix& matrix) {
    std::size_t width = 0;
    for (const auto& row : matrix) {
        width = std::max(width, row.size());
    }
    return width;
}

}  // namespace

Matrix parse_tabular_text(std::string_view text) {
    const std::string normalised = with_line_feeds(text);
    // A view into normalised, which has to stay alive until the records are read.
    const std::string_view body = strip_line_feeds(normalised);
    if (body.empty()) {
        return {};
    }
    const char delimiter = body.find('\t') != std::string_view::npos ? '\t' : ',';
    Matrix rows;
    std::size_t width = 0;
    try {
        csv::read_records(
            body, delimiter,
            [&](csv::Record&& record) {
                width = std::max(width, record.size());
                // Counts cells as they will be after padding, with the widest record so far, this
                // one included. At 1,000 columns, row 2,000 makes exactly 2,000,000 cells and
                // passes; row 2,001 is refused.
                if (rows.size() + 1 > MAX_IMPORT_ROWS || (rows.size() + 1) * width > MAX_IMPORT_CELLS) {
                    throw ValueError(PASTE_TOO_LARGE);
                }
                rows.push_back(std::move(record));
            },
            MAX_IMPORT_COLUMNS);
    } catch (const csv::TooManyFields&) {
        throw ValueError(PASTE_TOO_LARGE);
    }
    // Padding waits until here because the last record may be the widest.
    for (auto& row : rows) {
        row.resize(width);
    }
    return rows;
}

std::pair<std::int64_t, std::int64_t> paste_matrix(TableComponent& table, const Fields& start_row,
                                                   const Fields& start_column,
                                                   const Matrix& matrix) {
    if (matrix.empty()) {
        return {0, 0};
    }
    const std::int64_t row0 = std::max<std::int64_t>(0, to_int(start_row));
    const std::int64_t column0 = std::max<std::int64_t>(0, to_int(start_column));
    const auto height = static_cast<std::int64_t>(matrix.size());
    // The longest row sets the width, so a ragged matrix fits wherever its widest row lies.
    const auto width = static_cast<std::int64_t>(longest_row(matrix));
    table.normalise();
    while (table.row_count() < row0 + height) {
        table.add_row();
    }
    while (table.column_count() < column0 + width) {
        table.add_column();
    }
    for (std::int64_t r = 0; r < height; ++r) {
        const auto& values = matrix[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < values.size(); ++c) {
            table.set_cell(row0 + r, column0 + static_cast<std::int64_t>(c), values[c]);
        }
    }
    return {height, width};
}

}  // namespace lumora
