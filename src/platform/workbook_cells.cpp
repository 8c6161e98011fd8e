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
    std::size_t column_number() const { return column_; }

    // The reference of the last cell, "B3".
    std::string reference() const { return cell_reference(row_, column_); }

private:
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

// The text of a value element's raw content, with the workbook's escapes decoded.
std::string text_of(std::string_view raw) {
    auto text = xml::character_data(raw);
    if (!text) damaged();
    return decoded_escapes(*text);
}

class CellWriter {
public:
    CellWriter(ValuesPackage& values, SharedSlots& shared) : values_(values), shared_(shared) {}

    // The cell as the library reads it, at its reference: its stored value or a shared string
    // naming its text; nothing for a cell whose value is missing or empty.
    std::string rewrite(const xml::Tag& open, const Cell& cell, const Position& at) {
        row_ = at.row_number();
        column_ = at.column_number();
        return rewritten(open, cell, at.reference());
    }

private:
    std::string rewritten(const xml::Tag& open, const Cell& cell, const std::string& reference) {
        const std::string_view type = xml::attribute(open.attributes, "t").value_or("n");
        const std::string_view value = xml_trimmed(cell.value);
        const std::string attributes = with_reference(open.attributes, reference);
        if (type == "s") {
            const auto item = whole_number(value);
            if (!item) return {};
            // Its text is read from the shared strings part once the sheet is done.
            const auto [slot, added] =
                shared_.emplace(*item, SharedSlot{values_.texts.size(), row_, column_});
            if (added) values_.texts.emplace_back();
            return element(open, attributes + " t=\"s\"", std::to_string(slot->second.text));
        }
        if (type == "b") {
            return value.empty() ? std::string() : element(open, attributes + " t=\"b\"", value);
        }
        if (type == "n") {
            if (value.empty()) return {};
            // A text that is no decimal number has no value of its own, as the library reads it.
            values_.numbers.push_back(stored_number(value).value_or(std::nan("")));
            return element(open, attributes, std::to_string(values_.numbers.size() - 1));
        }
        std::string text;
        if (type == "inlineStr") {
            if (cell.inline_string) text = rich_text(*cell.inline_string);
        } else {
            text = text_of(cell.value);
            if (type == "d") text = iso_date_text(text).value_or(text);
        }
        if (text.empty()) return {};
        values_.texts.push_back(std::move(text));
        return element(open, attributes + " t=\"s\"", std::to_string(values_.texts.size() - 1));
    }

    // The cell's attributes but its type, with its reference as the reader places it.
    static std::string with_reference(std::string_view attributes, const std::string& reference) {
        std::string out = " r=\"" + reference + "\"";
        for (const xml::Attribute& a : xml::attributes(attributes)) {
            if (a.name != "t" && a.name != "r") {
                out += ' ';
                out.append(attributes.substr(a.begin, a.end - a.begin));
            }
        }
        return out;
    }

    static std::string element(const xml::Tag& open, std::string_view attributes,
                               std::string_view value) {
        const std::string name(open.name);
        const std::string v = open.prefix().empty() ? "v" : std::string(open.prefix()) + ":v";
        return "<" + name + std::string(attributes) + "><" + v + ">" + std::string(value) + "</" +
               v + "></" + name + ">";
    }

    ValuesPackage& values_;
    SharedSlots& shared_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

bool extent_beyond(const Extent& extent, const SheetLimits& limits) {
    return extent.rows > limits.rows || extent.columns > limits.columns ||
           extent.rows * extent.columns > limits.cells;
}

// What a construct may span across pieces before the part is taken as damaged; a cell's
// text is at most 32,767 characters.
constexpr std::size_t LONGEST_CONSTRUCT = 16 << 20;

}  // namespace

std::string cell_reference(std::size_t row, std::size_t column) {
    std::string letters;
    for (std::size_t n = column; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters + std::to_string(row);
}

std::string cell_problem(std::string_view reference, std::string_view sheet, std::string_view problem) {
    const std::string where =
        sheet.empty() ? std::string(" on the active sheet ") : " on the sheet \"" + std::string(sheet) + "\" ";
    return "cell " + std::string(reference) + where + std::string(problem);
}

Extent checked_extent(std::string_view bytes, const zip::Entry& entry, const SheetLimits& limits,
                      std::string_view sheet) {
    Extent all;
    Extent valued;
    Position position;
    bool in_data = false;
    // The cell being read: the bytes of character data so far, how deep in its <v> or <is>,
    // and whether they hold anything but white space.
    bool in_cell = false;
    int in_value = 0;
    bool has_value = false;
    std::size_t cell_data = 0;
    std::string held;
    const auto data = [&](std::string_view text) {
        if (!in_cell || text.empty()) return;
        cell_data += text.size();
        if (cell_data > LONGEST_CELL_DATA) {
            throw ValueError(cell_problem(position.reference(), sheet, TOO_LONG));
        }
        if (in_value > 0 && !has_value && !xml_trimmed(text).empty()) {
            has_value = true;
            valued.rows = std::max(valued.rows, position.row_number());
            valued.columns = std::max(valued.columns, position.column_number());
            if (extent_beyond(valued, limits)) throw SheetTooLarge();
        }
    };
    zip::unpack_in_pieces(bytes, entry, [&](std::string_view piece) {
        held.append(piece);
        const std::string_view text = held;
        std::size_t done = 0;
        for (auto tag = xml::next_tag(text, 0); tag; tag = xml::next_tag(text, tag->end)) {
            data(text.substr(done, tag->begin - done));
            done = tag->end;
            const std::string_view local = tag->local_name();
            if (local == "sheetData") {
                in_data = !tag->closing && !tag->empty;
                continue;
            }
            if (!in_data) continue;
            if (local == "c") {
                in_cell = !tag->closing && !tag->empty;
                if (tag->closing) continue;
                position.cell(*tag, all);
                in_value = 0;
                has_value = false;
                cell_data = 0;
            } else if (local == "v" || local == "is") {
                if (!in_cell || tag->empty) continue;
                in_value += tag->closing ? (in_value > 0 ? -1 : 0) : 1;
            } else if (local == "row" && !tag->closing) {
                in_cell = false;
                position.row(*tag);
                // Rows without a number count on past the largest sheet too.
                if (position.row_number() > LARGEST_SHEET_ROWS) damaged();
            }
        }
        // Text after the last tag is read as it comes; an unfinished construct is kept.
        const std::size_t open = std::min(held.find('<', done), held.size());
        data(text.substr(done, open - done));
        held.erase(0, open);
        if (held.size() > LONGEST_CONSTRUCT) damaged();
        return true;
    });
    return valued;
}

std::string rich_text(std::string_view content) {
    std::string text;
    int phonetic = 0;
    for (auto tag = xml::next_tag(content, 0); tag; tag = xml::next_tag(content, tag->end)) {
        if (tag->local_name() == "rPh" && !tag->empty) {
            phonetic += tag->closing ? -1 : 1;
        } else if (phonetic == 0 && !tag->closing && !tag->empty && tag->local_name() == "t") {
            const Element element = element_at(content, *tag);
            const auto data = xml::character_data(element.inner);
            if (!data) damaged();
            text += *data;
            tag->end = element.end;
        }
    }
    return decoded_escapes(text);
}

namespace {

// The shared strings part as it is read a piece at a time: the items the sheet names are kept
// whole, the others let go as they pass.
class SharedTexts {
public:
    SharedTexts(const SharedSlots& shared, std::vector<std::string>& texts, std::string_view sheet)
        : shared_(shared), texts_(texts), sheet_(sheet) {}

    void feed(std::string_view piece) {
        held_.append(piece);
        const std::string_view text = held_;
        std::size_t done = 0;
        for (auto tag = xml::next_tag(text, 0); tag; tag = xml::next_tag(text, tag->end)) {
            data(text.substr(done, tag->begin - done));
            done = tag->end;
            if (tag->local_name() != "si") {
                keep(text.substr(tag->begin, tag->end - tag->begin));
            } else if (!in_item_) {
                open_item(*tag);
            } else {
                // The item's closing tag, before any other item begins.
                if (!tag->closing) damaged();
                if (slot_) texts_[slot_->text] = rich_text(content_);
                in_item_ = false;
                slot_ = nullptr;
                content_ = {};
            }
        }
        const std::size_t open = std::min(held_.find('<', done), held_.size());
        data(text.substr(done, open - done));
        held_.erase(0, open);
        if (held_.size() > LONGEST_CONSTRUCT) damaged();
    }

    void finish() const {
        if (in_item_) damaged();
        for (const auto& [named, slot] : shared_) {
            if (named >= item_) damaged();
        }
    }

private:
    void open_item(const xml::Tag& tag) {
        if (tag.closing) damaged();
        const auto slot = shared_.find(item_++);
        if (tag.empty) return;
        in_item_ = true;
        slot_ = slot == shared_.end() ? nullptr : &slot->second;
        data_ = 0;
    }

    // Character data of the item, counted against what a cell may hold.
    void data(std::string_view text) {
        if (!slot_) return;
        data_ += text.size();
        if (data_ > LONGEST_CELL_DATA) {
            throw ValueError(cell_problem(cell_reference(slot_->row, slot_->column), sheet_, TOO_LONG));
        }
        keep(text);
    }

    void keep(std::string_view raw) {
        if (!slot_) return;
        content_.append(raw);
        if (content_.size() > LONGEST_CONSTRUCT) damaged();
    }

    const SharedSlots& shared_;
    std::vector<std::string>& texts_;
    std::string_view sheet_;
    std::string held_;
    std::size_t item_ = 0;
    bool in_item_ = false;
    const SharedSlot* slot_ = nullptr;  // the item being read, when the sheet names it
    std::string content_;
    std::size_t data_ = 0;
};

}  // namespace

void read_shared_texts(std::string_view sst, const SharedSlots& shared, std::vector<std::string>& texts) {
    SharedTexts reader(shared, texts, {});
    reader.feed(sst);
    reader.finish();
}

void read_shared_texts(std::string_view bytes, const zip::Entry& entry, const SharedSlots& shared,
                       std::vector<std::string>& texts, std::string_view sheet) {
    SharedTexts reader(shared, texts, sheet);
    zip::unpack_in_pieces(bytes, entry, [&](std::string_view piece) {
        reader.feed(piece);
        return true;
    });
    reader.finish();
}

std::string values_only_cells(std::string_view sheet, ValuesPackage& values, SharedSlots& shared) {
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
    CellWriter writer(values, shared);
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
        position.cell(*tag, values.extent);
        const Cell cell = read_cell(sheet, *tag);
        out.append(sheet.substr(copied, tag->begin - copied));
        const std::string kept = writer.rewrite(*tag, cell, position);
        if (!kept.empty()) {
            values.valued.rows = std::max(values.valued.rows, position.row_number());
            values.valued.columns = std::max(values.valued.columns, position.column_number());
        }
        out += kept;
        copied = cell.end;
        tag = xml::next_tag(sheet, cell.end);
    }
    out.append(sheet.substr(copied));
    return out;
}

}  // namespace lumora::workbook
