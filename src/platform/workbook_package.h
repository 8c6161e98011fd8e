#pragma once
// The package handed to the workbook library holds only stored values in the forms it reads.
// liborcus 0.17 skips inline strings and worksheets named by an absolute part name, reads
// stored formula results that are errors or truth values as a general error, reads an empty
// <t/> as the text before it, a phonetic reading in place of its text and a CR reference as
// nothing, and knows neither Strict names nor dates written as text; openpyxl (and Excel) read
// them all. So before the library sees a package, the texts of the active sheet (shared,
// inline, formula text, error, date) are read here, and each text cell holds a shared string
// whose text is the index of its text in a table of ours; formulas are dropped (their stored
// results stay), cells whose value is empty or missing are dropped (the sheet's extent, which
// openpyxl's rows reach, is kept aside) and every cell kept is given its reference, so that
// none moves into the place of one dropped; absolute relationship targets are made relative,
// and Strict names are given their transitional twins. The library also parses numbers digit
// by digit (not correctly rounded) and pools the texts of defined names ahead of the shared
// strings, so numbers too stand as indexes into a table of ours and the defined names are
// left out. Only the active sheet is handed on, with its cells; the parts of the others become
// empty sheets. Everything else is copied unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // The extent of its cells that hold a value: cells without one do not count toward the
    // limits, and where they reach past them the rows end with the last value.
    Extent valued;
    // The active sheet's name for the sentences that name a cell; empty when it is no name a
    // sentence can hold (not UTF-8, or longer than a spreadsheet program allows).
    std::string sheet_name;
    // The active sheet's numbers: each of its numeric cells holds an index into this table in
    // place of its text, which the library does not read correctly rounded.
    std::vector<double> numbers;
    // The active sheet's texts: each of its text cells holds a shared string whose text is an
    // index into this table.
    std::vector<std::string> texts;
};

// ValueError: the package is not a workbook a spreadsheet program wrote.
[[noreturn]] void damaged();
// The value of a run of ASCII digits; none when it is empty, holds anything else or overflows.
std::optional<std::size_t> whole_number(std::string_view digits);

// The index that the workbook's first <workbookView activeTab="N"> names among sheet_count
// sheets: 0 when it is absent or not a sheet's.
std::size_t active_tab(std::string_view workbook, std::size_t sheet_count);

// ValueError when the package is damaged (sheets sharing a part or a relationship, more sheets
// than a spreadsheet program makes, a shared string it does not have); SheetTooLarge as soon as the active sheet's cells
// reach past the limits, before it is unpacked whole.
ValuesPackage values_package(std::string_view bytes, const zip::Directory& directory,
                             const SheetLimits& limits);

// The most characters a cell's text may have, as the workbook format allows.
inline constexpr std::size_t LONGEST_CELL_TEXT = 32'767;
// The most bytes of character data a cell's XML may hold while it is read a piece at a time:
// room for the longest text written entirely in escapes or references, with phonetic readings
// beside it. Past it the text is too long, whatever its exact length.
inline constexpr std::size_t LONGEST_CELL_DATA = 4u << 20;

// The sentence that refuses a cell: "cell B3 on the sheet "Marks" " and the problem.
std::string cell_problem(std::string_view reference, std::string_view sheet, std::string_view problem);
inline constexpr std::string_view TOO_LONG = "holds more than 32,767 characters.";
inline constexpr std::string_view NOT_UTF8 = "is not valid UTF-8 text.";
// The A1-style reference of a cell, counting rows and columns from 1: "B3".
std::string cell_reference(std::size_t row, std::size_t column);

// The extent of the cells with a value in the worksheet stored in the entry, read a piece at a
// time; SheetTooLarge as soon as it reaches past the limits, and a ValueError naming the cell
// (on the sheet so named) as soon as a cell's character data passes LONGEST_CELL_DATA.
Extent checked_extent(std::string_view bytes, const zip::Entry& entry, const SheetLimits& limits,
                      std::string_view sheet = {});

// The text of rich text content (of <si> or <is>) as the makers show it: its <t> elements, in
// runs or not, without phonetic readings, with the workbook's escapes decoded.
std::string rich_text(std::string_view content);

// The items of the shared strings part that the active sheet names, each with its place in
// the texts and the first cell naming it; only those are read, however many items the part
// holds.
struct SharedSlot {
    std::size_t text = 0;
    std::size_t row = 0;  // from 1
    std::size_t column = 0;
};
using SharedSlots = std::unordered_map<std::size_t, SharedSlot>;

// The worksheet text with its cells rewritten as above: texts go to values.texts (a shared
// string's place is kept empty for read_shared_texts, and noted in `shared`), numbers to
// values.numbers, the extent to values.extent.
std::string values_only_cells(std::string_view sheet, ValuesPackage& values, SharedSlots& shared);

// The texts of the shared items in their places. ValueError when an item is not closed or
// holds another, or when the sheet names an item the part does not have.
void read_shared_texts(std::string_view sst, const SharedSlots& shared, std::vector<std::string>& texts);
// The same from the part stored in the entry, read a piece at a time, so that an item named by
// the sheet is refused (a ValueError naming its first cell on the sheet so named) as soon as
// its character data passes LONGEST_CELL_DATA, before the whole item is in memory.
void read_shared_texts(std::string_view bytes, const zip::Entry& entry, const SharedSlots& shared,
                       std::vector<std::string>& texts, std::string_view sheet = {});

// The text of an XML part with the Strict names of namespaces and relationship types given
// their transitional twins.
std::string transitional_names(std::string part);

}  // namespace lumora::workbook
