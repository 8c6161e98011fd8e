#pragma once
// Workbooks in the Office Open XML format (.xlsx, .xlsm): the values of the active sheet read
// as text, and a workbook of one sheet written. Reading goes through liborcus, writing through
// libxlsxwriter; nothing else in the program sees either library.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace lumora::workbook {

using Rows = std::vector<std::vector<std::string>>;

// A workbook that cannot be read or written; what() is the library's text, or ours where the
// library has none.
class WorkbookError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

// The sentence for a file that is no readable workbook, whichever reader found it out.
inline constexpr std::string_view NOT_A_WORKBOOK = "the file is not a valid .xlsx or .xlsm workbook.";

struct SheetLimits {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::size_t cells = 0;
};

// Which of the limits a sheet passed, so that the teacher hears that one.
enum class SheetLimit : char { rows = 'r', columns = 'c', cells = 'n' };

// The first limit the extent passes, rows before columns before cells; none when it passes
// none.
std::optional<SheetLimit> passed_limit(std::size_t rows, std::size_t columns,
                                       const SheetLimits& limits);

// The active sheet is larger than the reader was allowed to take.
class SheetTooLarge : public WorkbookError {
public:
    explicit SheetTooLarge(SheetLimit limit)
        : WorkbookError("the sheet is too large"), limit_(limit) {}
    SheetLimit limit() const { return limit_; }

private:
    SheetLimit limit_;
};

// What the package's zip directory declares, read without unpacking anything.
struct PackageSize {
    std::uint64_t unpacked = 0;
    bool zip64 = false;  // zip64 records: the sizes are not listed
};
PackageSize package_size(std::string_view bytes);

// The active sheet's values from A1 to its last cell, every row as long as the longest, in the
// text python3 prints for the values openpyxl reads read-only with stored formula results:
// text as stored, numbers as number_text, "True"/"False", error codes such as "#DIV/0!",
// dates as serial_date_text; a cell without a value is empty text. Read in the workbook reader
// program (workbook_reader.h): a reader that dies or overruns its limits is a WorkbookError.
Rows read_active_sheet(std::string_view bytes, const SheetLimits& limits);

// A workbook of one sheet named sheet_name with the rows from A1, as the bytes of the file.
// Empty texts are written as blank cells, so the sheet keeps the table's rectangle.
std::string write_single_sheet(const Rows& rows, std::string_view sheet_name);

}  // namespace lumora::workbook
