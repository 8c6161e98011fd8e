// Reading workbooks with liborcus: the package is first reduced to stored values of the active
// sheet in forms the library reads (workbook_package, which also refuses a sheet past the
// limits while it is unpacked), then loaded into a spreadsheet document, and its cells are
// read through ixion's model context. The library asserts, reads past its buffer or runs out
// of memory on some damaged XML, and no outside file may end the program, so all of this runs
// in the workbook reader program (workbook_reader.h); its death is a workbook that could not
// be read. (The other road, proving
// every part well-formed in the library's own terms before it sees it, would need a full XML
// parser of ours, and would still leave the library's other faults open.)
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <ixion/address.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/spreadsheet/view.hpp>

#include "core/pytext.h"
#include "platform/workbook.h"
#include "platform/workbook_package.h"
#include "platform/workbook_reader.h"
#include "platform/workbook_text.h"
#include "platform/zip_package.h"

namespace lumora::workbook {

namespace ss = orcus::spreadsheet;

namespace {


// The largest sheet Excel makes.
constexpr ss::range_size_t SHEET_SIZE{1048576, 16384};

// Which cell formats show numbers as dates, worked out once per format.
class DateFormats {
public:
    explicit DateFormats(const ss::styles& styles) : styles_(styles) {
        for (std::size_t i = 0; i < styles.get_number_format_count(); ++i) {
            if (const auto* format = styles.get_number_format(i)) {
                custom_.emplace(format->identifier, format->format_string);
            }
        }
    }

    bool is_date(std::size_t cell_format) {
        // An index the file names but does not have (a negative one reads as a huge one).
        if (cell_format >= styles_.get_cell_formats_count()) {
            return false;
        }
        if (cell_format >= known_.size()) {
            known_.resize(cell_format + 1, -1);
        }
        if (known_[cell_format] < 0) {
            known_[cell_format] = look_up(cell_format) ? 1 : 0;
        }
        return known_[cell_format] == 1;
    }

private:
    bool look_up(std::size_t cell_format) const {
        const ss::cell_format_t* format = styles_.get_cell_format(cell_format);
        if (!format) return false;
        // The cell format holds the number format's id, as the file does.
        const auto custom = custom_.find(format->number_format);
        return custom != custom_.end() ? is_date_format(custom->second)
                                       : is_builtin_date_format(format->number_format);
    }

    const ss::styles& styles_;
    std::map<std::size_t, std::string_view> custom_;
    std::vector<signed char> known_;
};

class SheetText {
public:
    SheetText(const ss::document& document, const ss::sheet& sheet, const ValuesPackage& package)
        : context_(document.get_model_context()),
          sheet_(sheet),
          dates_(document.get_styles()),
          date1904_(package.date1904),
          numbers_(package.numbers),
          texts_(package.texts) {}

    std::string cell(ixion::row_t row, ixion::col_t column) {
        const ixion::abs_address_t at(sheet_.get_index(), row, column);
        switch (context_.get_celltype(at)) {
        case ixion::celltype_t::string:
            return text(context_.get_string_value(at));
        case ixion::celltype_t::numeric:
            return number(stored(context_.get_numeric_value(at)), row, column);
        case ixion::celltype_t::boolean:
            return context_.get_boolean_value(at) ? "True" : "False";
        case ixion::celltype_t::formula:
            return formula(context_.get_formula_result(at), row, column);
        default:
            return {};
        }
    }

private:
    // A text cell holds the index of its text in the package's table.
    std::string text(std::string_view index) const {
        std::size_t i = 0;
        const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), i);
        if (ec != std::errc() || end != index.data() + index.size() || i >= texts_.size()) {
            return std::string(index);
        }
        return texts_[i];
    }

    // A numeric cell holds the index of its number in the package's table.
    double stored(double index) const {
        return index >= 0 && index < static_cast<double>(numbers_.size()) && std::trunc(index) == index
                   ? numbers_[static_cast<std::size_t>(index)]
                   : index;
    }

    std::string number(double value, ixion::row_t row, ixion::col_t column) {
        if (dates_.is_date(sheet_.get_cell_format(row, column))) {
            return serial_date_text(value, date1904_);
        }
        return number_text(value);
    }

    // The stored result; a formula saved without one has no value.
    std::string formula(const ixion::formula_result& result, ixion::row_t row, ixion::col_t column) {
        switch (result.get_type()) {
        case ixion::formula_result::result_type::value:
            return std::isnan(result.get_value()) ? std::string() : number(result.get_value(), row, column);
        case ixion::formula_result::result_type::string:
            return result.get_string();
        case ixion::formula_result::result_type::error:
            return std::string(ixion::get_formula_error_name(result.get_error()));
        default:
            return {};
        }
    }

    const ixion::model_context& context_;
    const ss::sheet& sheet_;
    DateFormats dates_;
    bool date1904_;
    const std::vector<double>& numbers_;
    const std::vector<std::string>& texts_;
};

std::string library_text(const std::exception& e) {
    const std::string text = e.what();
    return text.empty() ? std::string(NOT_A_WORKBOOK) : text;
}

zip::Directory directory_of(std::string_view bytes) {
    try {
        return zip::read_directory(bytes);
    } catch (const ValueError& e) {
        throw WorkbookError(e.what());
    }
}

}  // namespace

PackageSize package_size(std::string_view bytes) {
    const zip::Directory directory = directory_of(bytes);
    return {directory.declared_size(), directory.zip64};
}

namespace {

bool beyond(std::size_t rows, std::size_t columns, const SheetLimits& limits) {
    return passed_limit(rows, columns, limits).has_value();
}

// The library's load of the reduced package and the active sheet's text.
Rows loaded_rows(const ValuesPackage& package, const SheetLimits& limits) {
    ss::document document(SHEET_SIZE);
    ss::view view(document);
    try {
        ss::import_factory factory(document, view);
        factory.set_recalc_formula_cells(false);
        orcus::orcus_xlsx loader(&factory);
        loader.read_stream(package.zip);
    } catch (const std::exception& e) {
        throw WorkbookError(library_text(e));
    }
    const ss::sheet_t active = 0;
    const ss::sheet* sheet = document.get_sheet(active);
    if (!sheet) {
        throw WorkbookError("the workbook has no worksheet.");
    }
    // Cells without a value reach as far as openpyxl's rows do; the library never saw them.
    Extent extent = package.extent;
    const ixion::abs_range_t range = document.get_model_context().get_data_range(active);
    if (range.valid()) {
        extent.rows = std::max(extent.rows, static_cast<std::size_t>(range.last.row) + 1);
        extent.columns = std::max(extent.columns, static_cast<std::size_t>(range.last.column) + 1);
    }
    if (const auto limit = passed_limit(extent.rows, extent.columns, limits)) {
        throw SheetTooLarge(*limit);
    }
    SheetText text(document, *sheet, package);
    Rows out(extent.rows, std::vector<std::string>(extent.columns));
    for (std::size_t r = 0; r < extent.rows; ++r) {
        for (std::size_t c = 0; c < extent.columns; ++c) {
            out[r][c] = text.cell(static_cast<ixion::row_t>(r), static_cast<ixion::col_t>(c));
        }
    }
    return out;
}

// Every cell's text is UTF-8 of at most LONGEST_CELL_TEXT characters, whatever form the file
// wrote it in (bytes of another encoding, references to half of a surrogate pair, escapes):
// the first cell that is not is refused by name, and nothing of the sheet is kept.
void check_texts(const Rows& rows, std::string_view sheet) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& text = rows[r][c];
            if (text::utf8_error_offset(text) != std::string_view::npos) {
                throw WorkbookError(cell_problem(cell_reference(r + 1, c + 1), sheet, NOT_UTF8));
            }
            if (text.size() > LONGEST_CELL_TEXT && text::length(text) > LONGEST_CELL_TEXT) {
                throw WorkbookError(cell_problem(cell_reference(r + 1, c + 1), sheet, TOO_LONG));
            }
        }
    }
}

}  // namespace

Rows read_active_sheet_here(std::string_view bytes, const SheetLimits& limits) {
    const zip::Directory directory = directory_of(bytes);
    if (directory.zip64) {
        throw WorkbookError(std::string(NOT_A_WORKBOOK));
    }
    ValuesPackage package;
    try {
        package = values_package(bytes, directory, limits);
    } catch (const SheetTooLarge&) {
        throw;
    } catch (const std::exception& e) {
        throw WorkbookError(library_text(e));
    }
    // Cells without a value widen the rows as far as the limits allow; past them the rows end
    // with the last value, and only the cells with one count toward the limits.
    if (beyond(package.extent.rows, package.extent.columns, limits)) {
        package.extent = package.valued;
    }
    if (const auto limit = passed_limit(package.extent.rows, package.extent.columns, limits)) {
        throw SheetTooLarge(*limit);
    }
    Rows rows = loaded_rows(package, limits);
    check_texts(rows, package.sheet_name);
    return rows;
}

}  // namespace lumora::workbook
