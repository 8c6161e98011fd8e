/*
 * Imports tables from CSV and Excel files and exports them again. The extension picks the reader,
 * but the bytes are then checked against known signatures, so a misnamed file is refused with
 * advice that fits what it really is. Both import paths read the whole file under a byte cap,
 * apply the same row, column and cell caps, and end in trimmed_rectangle. Export squares a copy of
 * the rows and builds the whole output in memory before the target is replaced. File, workbook and
 * size problems are reworded as TableFileError; an unsupported extension is a ValueError.
 */
#include "services/tables/table_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/json_text.h"
#include "core/pytext.h"
#include "platform/workbook.h"
#include "platform/file_io.h"
#include "platform/zip_package.h"
#include "services/tables/csv.h"

namespace lumora {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view TABLE_SHEET_NAME = "Table";

// The sizes named in these sentences are plain text, while the checks use MAX_TABLE_FILE_BYTES and
// MAX_WORKBOOK_UNPACKED_BYTES, so a change to a cap has to be made here as well.
const char* const FILE_TOO_LARGE =
    "The selected table file is too large to import: it is larger than 50 MB.";
const char* const WORKBOOK_TOO_LARGE =
    "The selected workbook is too large to import: its contents unpack to more than 256 MB.";
// The pieces of advice begin with a space because they are added straight after a sentence that
// has its full stop.
const char* const SAVE_SMALLER = " Save a part of it as a file of its own and import that.";
const char* const SAVE_AS_CSV_UTF8 = " Save it as \"CSV UTF-8\" and import it again.";
const char* const SAVE_AS_TABLE =
    " Save it as an Excel workbook (.xlsx) or as \"CSV UTF-8\" and import it again.";

// The limit the table passed, in the sentence the teacher hears.
std::string table_too_large(workbook::SheetLimit limit) {
    // These figures are text too and must be kept in step with the MAX_IMPORT caps that the rows
    // are checked against.
    const char* passed = limit == workbook::SheetLimit::rows      ? "100,000 rows"
                         : limit == workbook::SheetLimit::columns ? "1,000 columns"
                                                                  : "2,000,000 cells";
    return std::string("The selected table is too large to import: it has more than ") + passed +
           "." + SAVE_SMALLER;
}

enum class Kind { csv, workbook, other };

// Compares exactly, so it relies on table_file_extension having made the extension lower case and
// kept its dot.
Kind import_kind(std::string_view extension) {
    if (extension == ".csv") return Kind::csv;
    if (extension == ".xlsx" || extension == ".xlsm") return Kind::workbook;
    return Kind::other;
}

// What a file's bytes show it to be, read from its signature: a teacher's file is often of
// another kind than its name says (renamed, or saved in another form).
enum class Content { unknown, xlsx, ods, xls, utf16 };

bool is_zip(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

Content zip_content(std::string_view bytes) {
    try {
        const zip::Directory directory = zip::read_directory(bytes);
        // The entry names tell the packages apart, as both kinds are zip files. The first entry
        // that matches decides; a zip with neither stays unknown.
        for (const zip::Entry& entry : directory.entries) {
            if (entry.name == "xl/workbook.xml") {
                return Content::xlsx;
            }
            // The size test comes before unpack, so a large entry that merely bears this name is
            // not unpacked just to read its beginning.
            if (entry.name == "mimetype" && entry.size < 256 &&
                zip::unpack(bytes, entry).starts_with(
                    "application/vnd.oasis.opendocument.spreadsheet")) {
                return Content::ods;
            }
        }
    } catch (const std::exception&) {
        // A damaged package is the reader's to refuse.
    }
    return Content::unknown;
}

// UTF-16 with its byte-order mark, or without one: text of the Latin letters then has a zero
// byte in nearly every other place, and hardly one between.
bool is_utf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return true;
    }
    // The first 512 bytes are enough to judge by, and fewer than four are too few to tell a
    // pattern from chance.
    const std::string_view start = bytes.substr(0, 512);
    if (start.size() < 4) {
        return false;
    }
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < start.size(); ++i) {
        zeros[i % 2] += start[i] == '\0' ? 1 : 0;
    }
    // Each of the two positions has about half of the bytes. "Name" in little-endian UTF-16 is 8
    // bytes with half = 4: the odd places hold 4 zeros (40 >= 36, mostly) and the even ones none
    // (0 <= 4, hardly). Big-endian text swaps the two. A run of nothing but zeros fails, since
    // neither place is hardly zero.
    const std::size_t half = start.size() / 2;
    const auto mostly = [half](std::size_t n) { return n * 10 >= half * 9; };
    const auto hardly = [half](std::size_t n) { return n * 10 <= half; };
    return (mostly(zeros[1]) && hardly(zeros[0])) || (mostly(zeros[0]) && hardly(zeros[1]));
}

Content content_of(std::string_view bytes) {
    if (is_zip(bytes)) return zip_content(bytes);
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return Content::xls;
    if (is_utf16(bytes)) return Content::utf16;
    return Content::unknown;
}

// Finishes a sentence: the text before it must end without a full stop, and what follows must
// begin with a space.
std::string named_as(std::string_view extension) {
    return ", although its name ends in " + std::string(extension) + ".";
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
        // The width is that of the widest row so far, because all rows are later padded to it.
        // Rows of 2, 5 and 1 cells are therefore judged as 3 rows of 5. Blank rows at the end
        // count here as well, as they are trimmed only after reading.
        const std::size_t width = std::max(width_, row.size());
        const std::size_t count = rows_.size() + 1;
        if (const auto limit = workbook::passed_limit(
                count, width, {MAX_IMPORT_ROWS, MAX_IMPORT_COLUMNS, MAX_IMPORT_CELLS})) {
            throw TableFileError(table_too_large(*limit));
        }
        // Stored only after the check, so a refused row leaves the collected table unchanged.
        width_ = width;
        rows_.push_back(std::move(row));
    }
    TableRows take() { return std::move(rows_); }

private:
    TableRows rows_;
    std::size_t width_ = 0;
};

TableRows read_csv(const std::string& path, std::string_view extension) {
    const std::string bytes = read_table_file(path);
    // Must come before the UTF-8 check: UTF-16 text of plain Latin letters without a byte-order
    // mark is also valid UTF-8, full of zero characters, and would otherwise be imported as such.
    switch (content_of(bytes)) {
    case Content::xlsx:
        throw TableFileError("The table file is an Excel workbook, not CSV text" +
                             named_as(extension) +
                             " Rename it to end in .xlsx and import it again.");
    case Content::ods:
        throw TableFileError("The table file is an OpenDocument spreadsheet (.ods), not CSV text" +
                             named_as(extension) + SAVE_AS_TABLE);
    case Content::xls:
        throw TableFileError("The table file is an Excel 97-2003 workbook (.xls), not CSV text" +
                             named_as(extension) + SAVE_AS_TABLE);
    case Content::utf16:
        throw TableFileError(std::string("The table file is UTF-16 text (\"Unicode text\"), not "
                                         "UTF-8.") +
                             SAVE_AS_CSV_UTF8);
    case Content::unknown:
        break;
    }
    // Checked on the whole text before any row is read, so the message can name the line and
    // column of the first bad byte.
    if (const std::size_t bad = text::utf8_error_offset(bytes); bad != std::string::npos) {
        const json::TextPosition at = json::text_position(bytes, bad);
        throw TableFileError("The table file is not valid UTF-8 text at line " +
                             std::to_string(at.line) + ", column " + std::to_string(at.column) +
                             ": it was saved in another encoding." + SAVE_AS_CSV_UTF8);
    }
    std::string_view text = bytes;
    if (text.starts_with(BYTE_ORDER_MARK)) {
        // Left in place, the mark would become part of the first cell, and a quote after it would
        // no longer open a quoted field.
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    CappedRows rows;
    try {
        // The column cap is passed to the reader as well, so that one endless line is stopped
        // while its fields are still being read; CappedRows sees a row only once it is complete.
        // Either way the user gets the same sentence.
        csv::read_records(text, ',', [&](csv::Record&& record) { rows.add(std::move(record)); },
                          MAX_IMPORT_COLUMNS);
    } catch (const csv::TooManyFields&) {
        throw TableFileError(table_too_large(workbook::SheetLimit::columns));
    }
    return rows.take();
}

// A workbook's name on a file of another kind.
void refuse_other_content(std::string_view bytes, std::string_view extension) {
    // A zip of neither known kind passes as unknown and is left to the workbook reader, which is
    // also where damaged packages end up.
    switch (content_of(bytes)) {
    case Content::ods:
        throw TableFileError(
            "The table file is an OpenDocument spreadsheet (.ods), not an Excel workbook" +
            named_as(extension) + SAVE_AS_TABLE);
    case Content::xls:
        throw TableFileError("The table file is an older Excel 97-2003 workbook (.xls)" +
                             named_as(extension) + SAVE_AS_TABLE);
    case Content::utf16:
        throw TableFileError("The table file is text, not an Excel workbook" +
                             named_as(extension) +
                             " If it is CSV text, save it as \"CSV UTF-8\" with a name ending in "
                             ".csv and import it again.");
    case Content::xlsx:
    case Content::unknown:
        break;
    }
    // What is left is taken for text only if it is valid UTF-8 without a zero byte. Such a file
    // merely needs another name, unlike the UTF-16 one above, which must be saved anew. Empty
    // files and other binary data go on to the workbook reader.
    if (!bytes.empty() && !is_zip(bytes) && bytes.find('\0') == std::string_view::npos &&
        text::utf8_error_offset(bytes) == std::string::npos) {
        throw TableFileError("The table file is text, not an Excel workbook" +
                             named_as(extension) +
                             " If it is CSV text, rename it to end in .csv and import it again.");
    }
}

TableRows read_workbook(const std::string& path, std::string_view extension) {
    const std::string bytes = read_table_file(path);
    refuse_other_content(bytes, extension);
    try {
        // The unpacked size is tested before the sheet is read, since a small file can unpack to a
        // very large one. The call stands inside the try so that a WorkbookError from it is worded
        // like one from the reading.
        const workbook::PackageSize size = workbook::package_size(bytes);
        if (size.zip64 || size.unpacked > MAX_WORKBOOK_UNPACKED_BYTES) {
            throw TableFileError(WORKBOOK_TOO_LARGE);
        }
        return workbook::read_active_sheet(
            bytes, {MAX_IMPORT_ROWS, MAX_IMPORT_COLUMNS, MAX_IMPORT_CELLS});
    } catch (const workbook::SheetTooLarge& e) {
        throw TableFileError(table_too_large(e.limit()));
    } catch (const workbook::WorkbookError& e) {
        throw TableFileError(std::string("The workbook could not be read: ") + e.what());
    }
}

// A row without cells counts as blank too, because all_of is true for an empty range.
bool is_blank_row(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(),
                       [](const std::string& cell) { return text::strip(cell).empty(); });
}

// Trailing blank rows go; the rest are padded to the longest.
TableRows trimmed_rectangle(TableRows rows) {
    // Trimming comes before the width is measured, so a wide blank row at the end does not widen
    // the table. Rows {a, b}, {c} and four empty cells become {a, b} and {c, \"\"}. Blank rows
    // above the last filled one are kept, and a wholly blank table comes out with no rows.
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
    // The result has at least one row and one column: no rows at all become a single row, and the
    // starting width of 1 gives it one empty cell.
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
    // The mark lets programs such as Excel recognise the text as UTF-8, and read_csv takes it off
    // again on import.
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
    // The view points into name, which must therefore be a variable of its own that lives to the
    // end of the function.
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    const std::size_t dot = text.rfind('.');
    // A name that only begins with a dot, or ends in one, has no extension: ".csv" and "table."
    // give an empty text, while "week.1.CSV" gives ".csv".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
        return {};
    }
    return text::ascii_lower(text.substr(dot));
}

TableRows import_table_file(const std::string& path) {
    // Decided from the name alone, so an unsupported extension is refused before the file is
    // opened.
    const std::string extension = table_file_extension(path);
    switch (import_kind(extension)) {
    case Kind::csv:
        return trimmed_rectangle(read_csv(path, extension));
    case Kind::workbook:
        return trimmed_rectangle(read_workbook(path, extension));
    case Kind::other:
        break;
    }
    throw ValueError("Supported table files are CSV and Excel .xlsx/.xlsm files.");
}

void export_table_file(const TableComponent& table, const std::string& path) {
    const TableRows rows = rectangular_copy(table.rows);
    const std::string extension = table_file_extension(path);
    // Narrower than import: .xlsm can be read but not written.
    if (extension != ".csv" && extension != ".xlsx") {
        throw ValueError("Export filename must end in .csv or .xlsx.");
    }
    try {
        // The argument is built in full before write_table_file is entered, so a failure while
        // making the text or the workbook leaves the target untouched.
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
