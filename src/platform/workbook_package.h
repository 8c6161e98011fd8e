#pragma once
// The package handed to the workbook library holds only stored values in the forms it reads.
// liborcus 0.17 skips inline strings and worksheets named by an absolute part name, reads
// stored formula results that are errors or truth values as a general error, and reads an
// empty shared string as the string before it; openpyxl (and Excel) read them all. So before
// the library sees a package, every cell holding a text (inline, formula text, error) is
// turned into a shared string, formulas are dropped (their stored results stay), cells whose
// value is empty or missing are dropped (the sheet's extent, which openpyxl's rows reach,
// is kept aside), and absolute relationship targets are made relative. It also parses numbers
// digit by digit (not correctly rounded) and pools the texts of defined names ahead of the
// shared strings, so numbers stand as indexes into a table of ours and the defined names are
// left out. Only the active sheet is handed on, with its cells; the parts of the others become
// empty sheets. Everything else is copied unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook.h"
#include "platform/zip_package.h"

namespace lumora::workbook {

// Rows and columns from A1 to the last cell element of a sheet, with or without a value.
struct Extent {
    std::size_t rows = 0;
    std::size_t columns = 0;
};

struct ValuesPackage {
    std::string zip;
    // Serial day numbers count from 1904-01-01 instead of 1899-12-30.
    bool date1904 = false;
    // The extent of the active sheet, the only sheet the library is told of.
    Extent extent;
    // The active sheet's numbers: each of its numeric cells holds an index into this table in
    // place of its text, which the library does not read correctly rounded.
    std::vector<double> numbers;
};

// The index that the workbook's first <workbookView activeTab="N"> names among sheet_count
// sheets: 0 when it is absent or not a sheet's.
std::size_t active_tab(std::string_view workbook, std::size_t sheet_count);

// ValueError when the package is damaged (sheets sharing a part or a relationship, more sheets
// than a spreadsheet program makes, a shared string it does not have); SheetTooLarge as soon as the active sheet's cells
// reach past the limits, before it is unpacked whole.
ValuesPackage values_package(std::string_view bytes, const zip::Directory& directory,
                             const SheetLimits& limits);

// The extent of the worksheet stored in the entry, read a piece at a time; SheetTooLarge as
// soon as it reaches past the limits.
Extent checked_extent(std::string_view bytes, const zip::Entry& entry, const SheetLimits& limits);

// The shared strings: which existing items are empty, and the items added after them.
struct SharedStrings {
    std::vector<bool> empty;  // by index, for the items the package has
    std::string si_prefix;    // "" or "x:", as the shared strings part writes its elements
    std::string added;
    std::size_t added_count = 0;

    std::size_t add(std::string item);
};

// Whether rich text content (of <si> or <is>) holds any text outside phonetic runs.
bool has_text(std::string_view rich);

// The worksheet text with its cells rewritten as above, new strings added to `strings` and
// numbers to `numbers`; its extent goes to `extent`. ValueError when a cell names a shared
// string the package does not have.
std::string values_only_cells(std::string_view sheet, SharedStrings& strings,
                              std::vector<double>& numbers, Extent& extent);

}  // namespace lumora::workbook
