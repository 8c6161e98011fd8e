#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "platform/workbook.h"
#include "platform/workbook_package.h"
#include "platform/workbook_text.h"
#include "platform/xml_scan.h"

namespace lumora::workbook {

namespace {

[[noreturn]] void damaged() { throw ValueError("the file is not a valid .xlsx or .xlsm workbook."); }

struct Element {
    std::string_view inner;
    std::size_t end = 0;  // after the closing tag
};

// The raw content of the element opened by `open`.
Element element_at(std::string_view xml, const xml::Tag& open) {
    if (open.empty) {
        return {{}, open.end};
    }
    int depth = 0;
    for (auto tag = xml::next_tag(xml, open.end); tag; tag = xml::next_tag(xml, tag->end)) {
        if (tag->name != open.name) continue;
        if (!tag->closing) {
            depth += tag->empty ? 0 : 1;
        } else if (depth-- == 0) {
            return {xml.substr(open.end, tag->begin - open.end), tag->end};
        }
    }
    damaged();
}

struct Cell {
    std::size_t end = 0;
    std::string_view value;  // raw text of <v>; empty when it has none
    std::optional<std::string_view> inline_string;  // raw content of <is>
};

Cell read_cell(std::string_view xml, const xml::Tag& open) {
    const Element element = element_at(xml, open);
    Cell cell{element.end, {}, std::nullopt};
    const std::string_view inner = element.inner;
    for (auto tag = xml::next_tag(inner, 0); tag;) {
        if (tag->closing) {
            tag = xml::next_tag(inner, tag->end);
            continue;
        }
        const Element child = element_at(inner, *tag);
        if (tag->local_name() == "v") {
            cell.value = child.inner;
        } else if (tag->local_name() == "is") {
            cell.inline_string = child.inner;
        }
        tag = xml::next_tag(inner, child.end);
    }
    return cell;
}

std::string without_type(std::string_view attributes) {
    std::string out;
    for (const xml::Attribute& a : xml::attributes(attributes)) {
        if (a.name != "t") {
            out += ' ';
            out.append(attributes.substr(a.begin, a.end - a.begin));
        }
    }
    return out;
}

// The namespace that a prefix of the root element stands for.
std::string namespace_of(std::string_view xml, std::string_view prefix) {
    const auto root = xml::next_tag(xml, 0);
    if (!root) return {};
    const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    return std::string(xml::attribute(root->attributes, name).value_or(""));
}

std::optional<std::size_t> whole_number(std::string_view digits) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The largest sheet a spreadsheet program makes; the library cannot hold a cell past it.
constexpr std::size_t LARGEST_SHEET_ROWS = 1048576;
constexpr std::size_t LARGEST_SHEET_COLUMNS = 16384;

// A row number as digits: none when the text is no number; damage when it lies past the
// largest sheet, however many digits it has.
std::optional<std::size_t> parsed_row(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = whole_number(digits);
    if (!number || *number > LARGEST_SHEET_ROWS) damaged();
    return number;
}

// Where the cells are: a cell's reference when it has one, else the place after the last.
class Position {
public:
    void row(const xml::Tag& tag) {
        const auto r = xml::attribute(tag.attributes, "r");
        const auto number = r ? parsed_row(*r) : std::nullopt;
        row_ = number ? *number : row_ + 1;
        column_ = 0;
    }

    void cell(const xml::Tag& tag, Extent& extent) {
        const std::string_view ref = xml::attribute(tag.attributes, "r").value_or("");
        std::size_t letters = 0;
        std::size_t column = 0;
        while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(ref[letters++] - 'A' + 1);
            if (column > LARGEST_SHEET_COLUMNS) damaged();
        }
        const auto row = parsed_row(ref.substr(letters));
        if (letters > 0 && row) {
            row_ = *row;
            column_ = column;
        } else {
            ++column_;
        }
        extent.rows = std::max(extent.rows, row_);
        extent.columns = std::max(extent.columns, column_);
    }

    std::size_t row_number() const { return row_; }

private:
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

class CellWriter {
public:
    CellWriter(std::string_view sheet, SharedStrings& strings, std::vector<double>& numbers)
        : sheet_(sheet), strings_(strings), numbers_(numbers) {}

    // The cell as the library reads it: its stored value or a shared string; nothing for a
    // cell whose value is missing or empty.
    std::string rewrite(const xml::Tag& open, const Cell& cell) {
        const std::string_view type = xml::attribute(open.attributes, "t").value_or("n");
        if (type == "s") {
            const auto index = whole_number(cell.value);
            if (index && *index >= strings_.empty.size()) damaged();
            const bool empty = !index || strings_.empty[*index];
            return empty ? std::string() : element(open, open.attributes, cell.value);
        }
        if (type == "b") {
            return cell.value.empty() ? std::string() : element(open, open.attributes, cell.value);
        }
        if (type == "n") {
            if (cell.value.empty()) return {};
            // A text that is no decimal number has no value of its own, as the library reads it.
            numbers_.push_back(stored_number(cell.value).value_or(std::nan("")));
            return element(open, open.attributes, std::to_string(numbers_.size() - 1));
        }
        std::string item;
        if (type == "inlineStr") {
            if (!cell.inline_string || !has_text(*cell.inline_string)) return {};
            item = si_open(open.prefix()) + std::string(*cell.inline_string) + si_close();
        } else {
            if (cell.value.empty()) return {};
            const std::string t = strings_.si_prefix + "t";
            item = si_open(strings_.si_prefix) + "<" + t + " xml:space=\"preserve\">" +
                   std::string(cell.value) + "</" + t + ">" + si_close();
        }
        const std::size_t index = strings_.add(std::move(item));
        return element(open, without_type(open.attributes) + " t=\"s\"", std::to_string(index));
    }

private:
    static std::string element(const xml::Tag& open, std::string_view attributes,
                               std::string_view value) {
        const std::string name(open.name);
        const std::string v = open.prefix().empty() ? "v" : std::string(open.prefix()) + ":v";
        return "<" + name + std::string(attributes) + "><" + v + ">" + std::string(value) + "</" +
               v + "></" + name + ">";
    }

    // An item whose content comes from the sheet declares the sheet's prefix when the shared
    // strings use another one.
    std::string si_open(std::string_view content_prefix) const {
        std::string open = "<" + strings_.si_prefix + "si";
        const std::string prefix = content_prefix.empty() ? "" : std::string(content_prefix) + ":";
        if (prefix != strings_.si_prefix) {
            open += (content_prefix.empty() ? std::string(" xmlns=\"")
                                            : " xmlns:" + std::string(content_prefix) + "=\"") +
                    xml::escape(namespace_of(sheet_, content_prefix)) + "\"";
        }
        return open + ">";
    }

    std::string si_close() const { return "</" + strings_.si_prefix + "si>"; }

    std::string_view sheet_;
    SharedStrings& strings_;
    std::vector<double>& numbers_;
};

bool beyond(const Extent& extent, const SheetLimits& limits) {
    return extent.rows > limits.rows || extent.columns > limits.columns ||
           extent.rows * extent.columns > limits.cells;
}

}  // namespace

Extent checked_extent(std::string_view bytes, const zip::Entry& entry, const SheetLimits& limits) {
    // What a construct may span across pieces before the part is taken as damaged; a cell's
    // text is at most 32,767 characters.
    constexpr std::size_t LONGEST_CONSTRUCT = 16 << 20;
    Extent extent;
    Position position;
    bool in_data = false;
    std::string held;
    zip::unpack_in_pieces(bytes, entry, [&](std::string_view piece) {
        held.append(piece);
        std::size_t done = 0;
        for (auto tag = xml::next_tag(held, 0); tag; tag = xml::next_tag(held, tag->end)) {
            done = tag->end;
            if (tag->local_name() == "sheetData") {
                in_data = !tag->closing && !tag->empty;
                continue;
            }
            if (!in_data || tag->closing) continue;
            if (tag->local_name() == "row") {
                position.row(*tag);
                // Rows without a number count on past the largest sheet too.
                if (position.row_number() > LARGEST_SHEET_ROWS) damaged();
            } else if (tag->local_name() == "c") {
                position.cell(*tag, extent);
                if (beyond(extent, limits)) throw SheetTooLarge();
            }
        }
        // Text after the last tag is of no interest; an unfinished construct is kept.
        const std::size_t open = held.find('<', done);
        held.erase(0, open == std::string::npos ? held.size() : open);
        if (held.size() > LONGEST_CONSTRUCT) damaged();
        return true;
    });
    return extent;
}

std::size_t SharedStrings::add(std::string item) {
    added += item;
    return empty.size() + added_count++;
}

bool has_text(std::string_view rich) {
    int phonetic = 0;
    for (auto tag = xml::next_tag(rich, 0); tag; tag = xml::next_tag(rich, tag->end)) {
        if (tag->local_name() == "rPh" && !tag->empty) {
            phonetic += tag->closing ? -1 : 1;
        } else if (phonetic == 0 && !tag->closing && tag->local_name() == "t") {
            if (!element_at(rich, *tag).inner.empty()) return true;
        }
    }
    return false;
}

std::string values_only_cells(std::string_view sheet, SharedStrings& strings,
                              std::vector<double>& numbers, Extent& extent) {
    std::optional<xml::Tag> data;
    for (auto tag = xml::next_tag(sheet, 0); tag; tag = xml::next_tag(sheet, tag->end)) {
        if (!tag->closing && tag->local_name() == "sheetData") {
            data = tag;
            break;
        }
    }
    if (!data || data->empty) {
        return std::string(sheet);
    }
    CellWriter writer(sheet, strings, numbers);
    Position position;
    std::string out;
    out.reserve(sheet.size());
    std::size_t copied = 0;
    for (auto tag = xml::next_tag(sheet, data->end); tag;) {
        if (tag->closing && tag->name == data->name) break;
        if (!tag->closing && tag->local_name() == "row") {
            position.row(*tag);
        }
        if (tag->closing || tag->local_name() != "c") {
            tag = xml::next_tag(sheet, tag->end);
            continue;
        }
        position.cell(*tag, extent);
        const Cell cell = read_cell(sheet, *tag);
        out.append(sheet.substr(copied, tag->begin - copied));
        out += writer.rewrite(*tag, cell);
        copied = cell.end;
        tag = xml::next_tag(sheet, cell.end);
    }
    out.append(sheet.substr(copied));
    return out;
}

}  // namespace lumora::workbook
