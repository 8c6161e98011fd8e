#pragma once
// Table files: a table's cells read from a CSV file or a workbook, and written to one.
#include <cstddef>
#include <string>
#include <string_view>

#include "components/models_table.h"
#include "core/errors.h"

namespace lumora {

// A table file that cannot be read or written; what() is the text the teacher reads.
class TableFileError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

// What an import takes at most, checked before the file is parsed (the size, and the unpacked
// size a workbook declares) or while it is read (rows, columns and cells).
inline constexpr std::size_t MAX_TABLE_FILE_BYTES = 50 * 1024 * 1024;
inline constexpr std::uint64_t MAX_WORKBOOK_UNPACKED_BYTES = 256ull * 1024 * 1024;
inline constexpr std::size_t MAX_IMPORT_ROWS = 100'000;
inline constexpr std::size_t MAX_IMPORT_COLUMNS = 1'000;
inline constexpr std::size_t MAX_IMPORT_CELLS = 2'000'000;

// The extension of the path's last component, lower-cased with its dot: from the name's last
// dot on, when that dot is neither its first nor its last character; otherwise empty.
std::string table_file_extension(std::string_view path);

// The rows of a ".csv" file (UTF-8, with or without a byte-order mark) or of the active sheet
// of an ".xlsx" or ".xlsm" workbook, without trailing blank rows and padded to a rectangle;
// empty when no row has a cell that is not blank. Another extension is a ValueError; a file
// that cannot be read is a TableFileError.
TableRows import_table_file(const std::string& path);

// Writes a rectangular copy of the table's rows (the table itself is left as it is) to a
// ".csv" file (UTF-8 with a byte-order mark, CR LF records) or to an ".xlsx" workbook with one
// sheet named "Table". The file is replaced only once the new one is complete. Another
// extension is a ValueError; a failed write is a TableFileError.
void export_table_file(const TableComponent& table, const std::string& path);

}  // namespace lumora
