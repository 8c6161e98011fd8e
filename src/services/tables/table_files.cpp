#include "services/tables/table_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/json_text.h"
#include "core/pytext.h"
#include "platform/workbook.h"
#include "platform/file_io.h"
#include "services/tables/csv.h"

namespace lumora {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view TABLE_SHEET_NAME = "Table";

const char* const FILE_TOO_LARGE =
    "The selected table file is too large to import: it is larger than 50 MB.";
const char* const WORKBOOK_TOO_LARGE =
    "The selected workbook is too large to import: its contents unpack to more than 256 MB.";
const char* const TABLE_TOO_LARGE =
    "The selected table is too large to import: it has more than 100,000 rows, 1,000 columns or "
    "2,000,000 cells.";

enum class Kind { csv, workbook, other };

Kind import_kind(std::string_view extension) {
    if (extension == ".csv") return Kind::csv;
    if (extension == ".xlsx" || extension == ".xlsm") return Kind::workbook;
    return Kind::other;
}

std::string read_table_file(const std::string& path) {
    try {
        auto bytes = file_io::read_file_capped(file_io::path_from_text(path),
                                                     MAX_TABLE_FILE_BYTES);
        if (!bytes) {
            throw TableFileError(FILE_TOO_LARGE);
        }
        return std::move(*bytes);
    } catch (const std::system_error& e) {
        throw TableFileError("The table file could not be read: " + file_io::describe(e));
    }
}

// Rows as they are read, refused as soon as the table they make grows past the caps.
class CappedRows {
public:
    void add(std::vector<std::string>&& row) {
        const std::size_t width = std::max(width_, row.size());
        const std::size_t count = rows_.size() + 1;
        if (count > MAX_IMPORT_ROWS || width > MAX_IMPORT_COLUMNS ||
            count * width > MAX_IMPORT_CELLS) {
            throw TableFileError(TABLE_TOO_LARGE);
        }
        width_ = width;
        rows_.push_back(std::move(row));
    }
    TableRows take() { return std::move(rows_); }

private:
    TableRows rows_;
    std::size_t width_ = 0;
};

TableRows read_csv(const std::string& path) {
    const std::string bytes = read_table_file(path);
    if (const std::size_t bad = json::utf8_error_offset(bytes); bad != std::string::npos) {
        const json::TextPosition at = json::text_position(bytes, bad);
        throw TableFileError("The table file is not valid UTF-8 text at line " +
                             std::to_string(at.line) + ", column " + std::to_string(at.column) +
                             ".");
    }
    std::string_view text = bytes;
    if (text.starts_with(BYTE_ORDER_MARK)) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    CappedRows rows;
    try {
        csv::read_records(text, ',', [&](csv::Record&& record) { rows.add(std::move(record)); },
                          MAX_IMPORT_COLUMNS);
    } catch (const csv::TooManyFields&) {
        throw TableFileError(TABLE_TOO_LARGE);
    }
    return rows.take();
}

TableRows read_workbook(const std::string& path) {
    const std::string bytes = read_table_file(path);
    try {
        const workbook::PackageSize size = workbook::package_size(bytes);
        if (size.zip64 || size.unpacked > MAX_WORKBOOK_UNPACKED_BYTES) {
            throw TableFileError(WORKBOOK_TOO_LARGE);
        }
        return workbook::read_active_sheet(
            bytes, {MAX_IMPORT_ROWS, MAX_IMPORT_COLUMNS, MAX_IMPORT_CELLS});
    } catch (const workbook::SheetTooLarge&) {
        throw TableFileError(TABLE_TOO_LARGE);
    } catch (const workbook::WorkbookError& e) {
        throw TableFileError(std::string("The workbook could not be read: ") + e.what());
    }
}

bool is_blank_row(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(),
                       [](const std::string& cell) { return text::strip(cell).empty(); });
}

// Trailing blank rows go; the rest are padded to the longest.
TableRows trimmed_rectangle(TableRows rows) {
    while (!rows.empty() && is_blank_row(rows.back())) {
        rows.pop_back();
    }
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    for (auto& row : rows) {
        row.resize(width);
    }
    return rows;
}

// What TableComponent::normalise makes of the rows, without touching the table.
TableRows rectangular_copy(const TableRows& rows) {
    TableRows copy = rows.empty() ? TableRows(1) : rows;
    std::size_t width = 1;
    for (const auto& row : copy) {
        width = std::max(width, row.size());
    }
    for (auto& row : copy) {
        row.resize(width);
    }
    return copy;
}

std::string csv_text(const TableRows& rows) {
    std::string out(BYTE_ORDER_MARK);
    for (const auto& row : rows) {
        csv::append_record(out, row);
    }
    return out;
}

void write_table_file(const std::string& path, const std::string& bytes) {
    file_io::replace_file(file_io::path_from_text(path), bytes);
}

}  // namespace

std::string table_file_extension(std::string_view path) {
    const std::u8string name = file_io::path_from_text(path).filename().u8string();
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
        return {};
    }
    return text::ascii_lower(text.substr(dot));
}

TableRows import_table_file(const std::string& path) {
    switch (import_kind(table_file_extension(path))) {
    case Kind::csv:
        return trimmed_rectangle(read_csv(path));
    case Kind::workbook:
        return trimmed_rectangle(read_workbook(path));
    case Kind::other:
        break;
    }
    throw ValueError("Supported table files are CSV and Excel .xlsx/.xlsm files.");
}

void export_table_file(const TableComponent& table, const std::string& path) {
    const TableRows rows = rectangular_copy(table.rows);
    const std::string extension = table_file_extension(path);
    if (extension != ".csv" && extension != ".xlsx") {
        throw ValueError("Export filename must end in .csv or .xlsx.");
    }
    try {
        write_table_file(path, extension == ".csv"
                                   ? csv_text(rows)
                                   : workbook::write_single_sheet(rows, TABLE_SHEET_NAME));
    } catch (const std::system_error& e) {
        throw TableFileError("The table file could not be written: " + file_io::describe(e));
    } catch (const workbook::WorkbookError& e) {
        throw TableFileError(std::string("The table file could not be written: ") + e.what());
    }
}

}  // namespace lumora
