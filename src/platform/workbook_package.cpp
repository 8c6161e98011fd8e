#include "platform/workbook_package.h"

#include <charconv>
#include <map>
#include <set>
#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/pytext.h"
#include "platform/xml_scan.h"

namespace lumora::workbook {

[[noreturn]] void damaged() { throw ValueError(std::string(NOT_A_WORKBOOK)); }

std::optional<std::size_t> whole_number(std::string_view digits) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

namespace {

constexpr std::string_view SHARED_STRINGS_TYPE =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::string_view SHARED_STRINGS_RELATION =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

// The Strict names the library needs to know, and their transitional twins: the spreadsheet
// elements, and the relationships (as a namespace and as the stem of relationship types).
constexpr std::string_view STRICT_STEM = "http://purl.oclc.org/ooxml/";
constexpr std::pair<std::string_view, std::string_view> STRICT_NAMES[] = {
    {"http://purl.oclc.org/ooxml/spreadsheetml/main",
     "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
};

std::string folder_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// "xl/_rels/workbook.xml.rels" describes "xl/workbook.xml", whose folder is "xl/"; the
// package's own "_rels/.rels" has the root as its folder.
std::string source_folder(std::string_view rels_part) {
    std::string folder = folder_of(rels_part);
    if (folder.ends_with("_rels/")) {
        folder.resize(folder.size() - 6);
    }
    return folder;
}

std::string rels_part_of(std::string_view part) {
    const std::string folder = folder_of(part);
    return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

// A relationship target as a part name: relative to the source's folder, or absolute.
std::string resolve(const std::string& folder, std::string_view target) {
    const std::string joined =
        target.starts_with("/") ? std::string(target.substr(1)) : folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        out += out.empty() ? s : "/" + s;
    }
    return out;
}

std::string relative_to(const std::string& folder, const std::string& part) {
    if (part.starts_with(folder)) {
        return part.substr(folder.size());
    }
    std::string up;
    for (const char c : folder) {
        if (c == '/') up += "../";
    }
    return up + part;
}

struct Relationship {
    std::string id;
    std::string type;
    std::string part;  // resolved
};

// Rewrites absolute internal targets relative to the source's folder and lists what the
// relationships point at.
std::string mend_relationships(std::string_view text, const std::string& folder,
                               std::vector<Relationship>& found) {
    std::string out;
    std::size_t copied = 0;
    for (auto tag = xml::next_tag(text, 0); tag; tag = xml::next_tag(text, tag->end)) {
        if (tag->closing || tag->local_name() != "Relationship") continue;
        const auto target = xml::attribute(tag->attributes, "Target");
        const auto mode = xml::attribute(tag->attributes, "TargetMode");
        if (!target || (mode && *mode == "External")) continue;
        const std::string part = resolve(folder, xml::decode(*target));
        found.push_back({xml::decode(xml::attribute(tag->attributes, "Id").value_or("")),
                         xml::decode(xml::attribute(tag->attributes, "Type").value_or("")), part});
        if (!target->starts_with("/")) continue;
        const std::size_t value_at = static_cast<std::size_t>(target->data() - text.data());
        out.append(text.substr(copied, value_at - copied));
        out += xml::escape(relative_to(folder, part));
        copied = value_at + target->size();
    }
    out.append(text.substr(copied));
    return out;
}

const Relationship* find_relation(const std::vector<Relationship>& relations,
                                  std::string_view type_suffix) {
    for (const Relationship& r : relations) {
        if (r.type.ends_with(type_suffix)) return &r;
    }
    return nullptr;
}

// openpyxl's reading of a boolean attribute: "0", "f" and "false" are false, any other text true.
bool read_flag(std::string_view value) { return value != "0" && value != "f" && value != "false"; }

bool uses_1904(std::string_view workbook) {
    for (auto tag = xml::next_tag(workbook, 0); tag; tag = xml::next_tag(workbook, tag->end)) {
        if (!tag->closing && tag->local_name() == "workbookPr") {
            const auto flag = xml::attribute(tag->attributes, "date1904");
            return flag && read_flag(*flag);
        }
    }
    return false;
}

// What stands for a sheet other than the active one: the library reads no cells of it.
constexpr std::string_view EMPTY_SHEET =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetData/></worksheet>";

class Package {
public:
    Package(std::string_view bytes, const zip::Directory& directory)
        : bytes_(bytes), directory_(directory) {
        for (std::size_t i = 0; i < directory.entries.size(); ++i) {
            index_.emplace(directory.entries[i].name, i);
        }
    }

    const zip::Entry* entry(const std::string& name) const {
        const auto i = index_.find(name);
        return i == index_.end() ? nullptr : &directory_.entries[i->second];
    }

    bool has(const std::string& name) const { return index_.count(name) != 0 || added_.count(name) != 0; }

    std::optional<std::string> text(const std::string& name) const {
        if (auto e = edited_.find(name); e != edited_.end()) return e->second;
        const auto i = index_.find(name);
        if (i == index_.end()) return std::nullopt;
        return zip::unpack(bytes_, directory_.entries[i->second]);
    }

    void put(const std::string& name, std::string text) {
        if (index_.count(name)) {
            edited_[name] = std::move(text);
        } else {
            added_[name] = std::move(text);
        }
    }

    std::string build() const {
        zip::Writer writer;
        for (const zip::Entry& e : directory_.entries) {
            if (auto edited = edited_.find(e.name); edited != edited_.end()) {
                writer.add_stored(e.name, edited->second);
            } else {
                writer.add_copied(bytes_, e);
            }
        }
        for (const auto& [name, text] : added_) {
            writer.add_stored(name, text);
        }
        return writer.finish();
    }

private:
    std::string_view bytes_;
    const zip::Directory& directory_;
    std::map<std::string, std::size_t> index_;
    std::map<std::string, std::string> edited_;
    std::map<std::string, std::string> added_;
};

// The element opened by `open` ends here (just after its closing tag).
std::size_t element_end(std::string_view text, const xml::Tag& open) {
    if (open.empty) return open.end;
    for (auto tag = xml::next_tag(text, open.end); tag; tag = xml::next_tag(text, tag->end)) {
        if (tag->closing && tag->name == open.name) return tag->end;
    }
    damaged();
}

// The workbook as the library is to read it: the active sheet alone, without defined names.
// The library builds a whole sheet of columns for every sheet it is told of, whether it reads
// its cells or not (300 empty sheets took 1.3 GB). And it parses each defined name's formula
// as it reads the workbook, where every text constant (gnumeric names each sheet's title so,
// LibreOffice writes named texts so) takes a place in the string pool that the shared strings
// fill next: a cell's shared string index then named the text that many places before its
// own. The names have no part in stored values.
std::string library_workbook(std::string_view workbook, std::size_t active) {
    std::string out;
    std::size_t copied = 0;
    std::size_t sheet = 0;
    for (auto tag = xml::next_tag(workbook, 0); tag; tag = xml::next_tag(workbook, tag->end)) {
        if (tag->closing) continue;
        const std::string_view local = tag->local_name();
        const bool dropped = local == "definedNames" || (local == "sheet" && sheet++ != active);
        if (!dropped) continue;
        const std::size_t end = element_end(workbook, *tag);
        out.append(workbook.substr(copied, tag->begin - copied));
        copied = end;
        tag->end = end;
    }
    out.append(workbook.substr(copied));
    return out;
}

// The relationship id of each sheet, in the workbook's order.
std::vector<std::string> sheet_ids(std::string_view workbook) {
    std::vector<std::string> ids;
    for (auto tag = xml::next_tag(workbook, 0); tag; tag = xml::next_tag(workbook, tag->end)) {
        if (tag->closing || tag->local_name() != "sheet") continue;
        std::string id;
        for (const xml::Attribute& a : xml::attributes(tag->attributes)) {
            if (a.name.ends_with(":id")) id = xml::decode(a.value);
        }
        ids.push_back(id);
    }
    return ids;
}

// The name of the sheet at the index, as a sentence may quote it: empty when it is not UTF-8
// text of 1 to 31 characters, as spreadsheet programs name sheets.
std::string sheet_name(std::string_view workbook, std::size_t index) {
    std::size_t sheet = 0;
    for (auto tag = xml::next_tag(workbook, 0); tag; tag = xml::next_tag(workbook, tag->end)) {
        if (tag->closing || tag->local_name() != "sheet" || sheet++ != index) continue;
        std::string name = xml::decode(xml::attribute(tag->attributes, "name").value_or(""));
        const bool quotable = text::utf8_error_offset(name) == std::string::npos &&
                              !name.empty() && text::length(name) <= 31;
        return quotable ? name : std::string();
    }
    return {};
}

// More sheets than a spreadsheet program makes (LibreOffice's limit).
constexpr std::size_t MOST_SHEETS = 10'000;

// Each sheet names a relationship of its own to a part of its own, as every spreadsheet
// program writes them; the library reads a part named twice as often as it is named.
void check_sheet_parts(const std::vector<std::string>& ids, const std::vector<Relationship>& relations) {
    if (ids.size() > MOST_SHEETS) damaged();
    std::map<std::string_view, std::string_view> part_of;
    for (const Relationship& r : relations) {
        if (!part_of.emplace(r.id, r.part).second) damaged();
    }
    std::set<std::string_view> named;
    std::set<std::string_view> parts;
    for (const std::string& id : ids) {
        if (!named.insert(id).second) damaged();
        const auto part = part_of.find(id);
        if (part != part_of.end() && !parts.insert(part->second).second) damaged();
    }
}

// The shared strings as the library is to read them: each item's text is its index.
std::string index_items(std::size_t count) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (std::size_t i = 0; i < count; ++i) {
        out += "<si><t>" + std::to_string(i) + "</t></si>";
    }
    return out + "</sst>";
}

std::string with_before_closing_root(std::string_view text, std::string_view addition) {
    const std::size_t close = text.rfind("</");
    if (close == std::string_view::npos) damaged();
    return std::string(text.substr(0, close)) + std::string(addition) + std::string(text.substr(close));
}

// A shared strings part for a package that has none, with its content type and relationship.
void add_shared_strings(Package& package, const std::string& workbook_part,
                        const std::string& workbook_rels, std::string items) {
    const std::string folder = folder_of(workbook_part);
    std::string name = folder + "sharedStrings.xml";
    for (int n = 1; package.has(name); ++n) {
        name = folder + "sharedStrings" + std::to_string(n) + ".xml";
    }
    package.put(name, std::move(items));
    const std::string types = package.text("[Content_Types].xml").value_or("");
    package.put("[Content_Types].xml",
                with_before_closing_root(types, "<Override PartName=\"/" + xml::escape(name) +
                                                    "\" ContentType=\"" +
                                                    std::string(SHARED_STRINGS_TYPE) + "\"/>"));
    const std::string rels = package.text(workbook_rels).value_or("");
    package.put(workbook_rels,
                with_before_closing_root(rels, "<Relationship Id=\"rIdLumoraSharedStrings\" Type=\"" +
                                                   std::string(SHARED_STRINGS_RELATION) +
                                                   "\" Target=\"" +
                                                   xml::escape(relative_to(folder, name)) + "\"/>"));
}

}  // namespace

std::string transitional_names(std::string part) {
    if (part.find(STRICT_STEM) == std::string::npos) return part;
    std::string out;
    std::size_t copied = 0;
    for (auto tag = xml::next_tag(part, 0); tag; tag = xml::next_tag(part, tag->end)) {
        if (tag->closing) continue;
        const bool relationship = tag->local_name() == "Relationship";
        for (const xml::Attribute& a : xml::attributes(tag->attributes)) {
            const bool declaration = a.name == "xmlns" || a.name.starts_with("xmlns:");
            if (!declaration && !(relationship && a.name == "Type")) continue;
            for (const auto& [strict, transitional] : STRICT_NAMES) {
                // A declaration names the namespace itself; a type continues it with "/kind".
                const bool named = a.value == strict ||
                                   (!declaration && a.value.starts_with(strict) &&
                                    a.value.substr(strict.size()).starts_with('/'));
                if (!named) continue;
                const std::size_t at = static_cast<std::size_t>(a.value.data() - part.data());
                out.append(part.substr(copied, at - copied));
                out += transitional;
                copied = at + strict.size();
                break;
            }
        }
    }
    out.append(part.substr(copied));
    return out;
}

std::size_t active_tab(std::string_view workbook, std::size_t sheet_count) {
    for (auto tag = xml::next_tag(workbook, 0); tag; tag = xml::next_tag(workbook, tag->end)) {
        if (tag->closing || tag->local_name() != "workbookView") continue;
        const auto value = xml::attribute(tag->attributes, "activeTab");
        const auto index = value ? whole_number(xml::decode(*value)) : std::nullopt;
        return index && *index < sheet_count ? *index : 0;
    }
    return 0;
}

ValuesPackage values_package(std::string_view bytes, const zip::Directory& directory,
                             const SheetLimits& limits) {
    Package package(bytes, directory);
    ValuesPackage result;
    std::vector<Relationship> root_relations;
    std::vector<Relationship> workbook_relations;
    // The package's own relationships name the workbook; mend every relationship part.
    for (const zip::Entry& e : directory.entries) {
        if (!e.name.ends_with(".rels")) continue;
        std::vector<Relationship> relations;
        const std::string text = *package.text(e.name);
        std::string mended = mend_relationships(transitional_names(text), source_folder(e.name), relations);
        if (mended != text) {
            package.put(e.name, std::move(mended));
        }
        if (e.name == "_rels/.rels") root_relations = std::move(relations);
    }
    const Relationship* office = find_relation(root_relations, "/officeDocument");
    if (!office) {
        result.zip = package.build();
        return result;
    }
    const std::string workbook_part = office->part;
    const std::string workbook_rels = rels_part_of(workbook_part);
    const std::string workbook_text = transitional_names(package.text(workbook_part).value_or(""));
    result.date1904 = uses_1904(workbook_text);
    if (auto rels = package.text(workbook_rels)) {
        mend_relationships(*rels, folder_of(workbook_part), workbook_relations);
    }

    if (const Relationship* styles = find_relation(workbook_relations, "/styles")) {
        if (const auto text = package.text(styles->part); text && text->find(STRICT_STEM) != std::string::npos) {
            package.put(styles->part, transitional_names(*text));
        }
    }
    const Relationship* shared = find_relation(workbook_relations, "/sharedStrings");
    SharedSlots named;
    const std::vector<std::string> ids = sheet_ids(workbook_text);
    check_sheet_parts(ids, workbook_relations);
    const std::size_t active = active_tab(workbook_text, ids.size());
    const std::string active_id = ids.empty() ? std::string() : ids[active];
    result.sheet_name = sheet_name(workbook_text, active);
    if (package.has(workbook_part)) {
        package.put(workbook_part, library_workbook(workbook_text, active));
    }
    for (const Relationship& r : workbook_relations) {
        if (!r.type.ends_with("/worksheet") || !package.has(r.part)) continue;
        if (r.id != active_id) {
            package.put(r.part, std::string(EMPTY_SHEET));
            continue;
        }
        if (const zip::Entry* entry = package.entry(r.part)) {
            checked_extent(bytes, *entry, limits, result.sheet_name);
        }
        if (auto sheet = package.text(r.part)) {
            package.put(r.part, values_only_cells(transitional_names(std::move(*sheet)), result, named));
        }
    }
    const zip::Entry* sst = shared ? package.entry(shared->part) : nullptr;
    if (sst) {
        read_shared_texts(bytes, *sst, named, result.texts, result.sheet_name);
    } else {
        read_shared_texts("", named, result.texts);
    }
    if (sst) {
        package.put(shared->part, index_items(result.texts.size()));
    } else if (!result.texts.empty()) {
        add_shared_strings(package, workbook_part, workbook_rels, index_items(result.texts.size()));
    }
    result.zip = package.build();
    return result;
}

}  // namespace lumora::workbook
