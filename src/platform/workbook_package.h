#pragma once
// The package handed to the workbook library holds only stored values in the forms it reads.
// liborcus 0.17 skips inline strings, worksheets named by an absolute part name, and cells
// without a value, and reads stored formula results that are errors or truth values as a
// general error; openpyxl (and Excel) read them all. So before the library sees a package,
// every cell that has a text (inline, formula text, error) or no value at all is turned into
// a shared string, formulas are dropped (their stored results stay), and absolute relationship
// targets are made relative. Everything else is copied unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/zip_package.h"

namespace lumora::workbook {

struct ValuesPackage {
    std::string zip;
    // Serial day numbers count from 1904-01-01 instead of 1899-12-30.
    bool date1904 = false;
};

// ValueError when the package is damaged.
ValuesPackage values_package(std::string_view bytes, const zip::Directory& directory);

// The worksheet text with its cells rewritten as above; the new shared strings are appended to
// `strings` as <si> items (with the prefix si_prefix), numbered from `first_index`.
struct NewStrings {
    std::size_t first_index = 0;
    std::string si_prefix;  // "" or "x:"
    std::string items;
    std::size_t count = 0;
    // The one empty item that every cell without a value refers to, once it is added.
    std::optional<std::size_t> blank_index;

    std::size_t add(std::string item);
};
std::string values_only_cells(std::string_view sheet, NewStrings& strings);

}  // namespace lumora::workbook
