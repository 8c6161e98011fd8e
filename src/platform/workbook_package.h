#pragma once
// The package handed to the workbook library holds only stored values in the forms it reads.
// liborcus 0.17 skips inline strings and worksheets named by an absolute part name, reads
// stored formula results that are errors or truth values as a general error, and reads an
// empty shared string as the string before it; openpyxl (and Excel) read them all. So before
// the library sees a package, every cell holding a text (inline, formula text, error) is
// turned into a shared string, formulas are dropped (their stored results stay), cells whose
// value is empty or missing are dropped (the sheet's extent, which openpyxl's rows reach,
// is kept aside), and absolute relationship targets are made relative. Everything else is
// copied unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Each sheet's extent, in the workbook's order of sheets (the library's sheet indexes).
    std::vector<Extent> extents;
};

// ValueError when the package is damaged.
ValuesPackage values_package(std::string_view bytes, const zip::Directory& directory);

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

// The worksheet text with its cells rewritten as above, new strings added to `strings`; its
// extent goes to `extent`.
std::string values_only_cells(std::string_view sheet, SharedStrings& strings, Extent& extent);

}  // namespace lumora::workbook
