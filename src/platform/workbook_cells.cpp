#include <optional>

#include "core/errors.h"
#include "platform/workbook_package.h"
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

class CellWriter {
public:
    CellWriter(std::string_view sheet, NewStrings& strings) : sheet_(sheet), strings_(strings) {}

    // The cell as the library reads it: its stored value, a shared string, or an empty one.
    std::string rewrite(const xml::Tag& open, const Cell& cell) {
        const std::string_view type = xml::attribute(open.attributes, "t").value_or("n");
        const bool plain = type == "n" || type == "b" || type == "s";
        if (plain && !cell.value.empty()) {
            return element(open, open.attributes, cell.value);
        }
        std::optional<std::size_t> index;
        if (type == "inlineStr" && cell.inline_string) {
            index = strings_.add(si_open(open.prefix()) + std::string(*cell.inline_string) + si_close());
        } else if (!plain && !cell.value.empty()) {
            const std::string t = strings_.si_prefix + "t";
            index = strings_.add(si_open(strings_.si_prefix) + "<" + t + " xml:space=\"preserve\">" +
                                 std::string(cell.value) + "</" + t + ">" + si_close());
        } else {
            index = blank();
        }
        return element(open, without_type(open.attributes) + " t=\"s\"", std::to_string(*index));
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
        std::string prefix(content_prefix);
        if (!prefix.empty()) prefix += ':';
        if (prefix != strings_.si_prefix) {
            const std::string bare = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
            open += (bare.empty() ? " xmlns=\"" : " xmlns:" + bare + "=\"") +
                    xml::escape(namespace_of(sheet_, bare)) + "\"";
        }
        return open + ">";
    }

    std::string si_close() const { return "</" + strings_.si_prefix + "si>"; }

    std::size_t blank() {
        if (!strings_.blank_index) {
            const std::string t = strings_.si_prefix + "t";
            strings_.blank_index = strings_.add(si_open(strings_.si_prefix) + "<" + t + "/>" + si_close());
        }
        return *strings_.blank_index;
    }

    std::string_view sheet_;
    NewStrings& strings_;
};

}  // namespace

std::size_t NewStrings::add(std::string item) {
    items += item;
    return first_index + count++;
}

std::string values_only_cells(std::string_view sheet, NewStrings& strings) {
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
    CellWriter writer(sheet, strings);
    std::string out;
    out.reserve(sheet.size() + sheet.size() / 4);
    std::size_t copied = 0;
    for (auto tag = xml::next_tag(sheet, data->end); tag;) {
        if (tag->closing && tag->name == data->name) break;
        if (tag->closing || tag->local_name() != "c") {
            tag = xml::next_tag(sheet, tag->end);
            continue;
        }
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
