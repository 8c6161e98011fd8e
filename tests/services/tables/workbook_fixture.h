#pragma once
// Workbook packages written part by part, for the cases a library's own writer does not make:
// stored formula results, errors, inline strings, absolute part names, the 1904 calendar.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/zip_package.h"

namespace lumora::testing {

struct FixtureSheet {
    std::string name;
    std::string cells;  // the content of <sheetData>
    bool selected = false;  // marked tabSelected, and named by activeTab unless active_tab is set
};

// Where the sheets are stored: each in a part of its own, all in the first sheet's part through
// relationships of their own, or all through the first sheet's relationship id.
enum class SheetParts { own, one_part, one_id };

struct FixtureWorkbook {
    std::vector<FixtureSheet> sheets;
    SheetParts parts = SheetParts::own;
    std::string shared_strings;  // <si> items; no part when empty
    std::string number_formats;  // <numFmt> items
    std::vector<int> cell_formats = {0};  // numFmtId of each <xf>
    // The workbookView's activeTab as written ("" writes none); unset, it follows `selected`.
    std::optional<std::string> active_tab;
    // The whole text of the first worksheet part, in place of the one made from its cells.
    std::optional<std::string> first_sheet_part;
    bool absolute_targets = false;
    bool date1904 = false;
    // Worksheets written with this prefix for their namespace ("x" gives <x:worksheet>).
    std::string sheet_prefix;
    std::string main_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    // Written in the Strict namespaces and relationship types (Excel's "Strict Open XML
    // Spreadsheet"), which name the same things as the transitional ones.
    bool strict = false;
};

inline std::string fixture_package(const FixtureWorkbook& w) {
    const std::string ns = w.strict ? "http://purl.oclc.org/ooxml/spreadsheetml/main"
                                    : "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = w.strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
                                     : "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string root = w.absolute_targets ? "/xl/" : "";
    std::string types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + w.main_type + "\"/>"
                        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string sheets;
    std::string views;
    std::string workbook_rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg + "\">";
    zip::Writer zip;
    const std::size_t part_count = w.parts == SheetParts::own ? w.sheets.size() : std::min<std::size_t>(w.sheets.size(), 1);
    for (std::size_t i = 0; i < w.sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string part = w.parts == SheetParts::own ? n : "1";
        const std::string id = w.parts == SheetParts::one_id ? "1" : n;
        if (i < part_count) {
            types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        }
        if (w.sheets[i].selected) {
            // Excel marks the active sheet in both places; openpyxl reads this one.
            views = "<bookViews><workbookView activeTab=\"" + std::to_string(i) + "\"/></bookViews>";
        }
        sheets += "<sheet name=\"" + w.sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + id + "\"/>";
        if (w.parts != SheetParts::one_id || i == 0) {
            workbook_rels += "<Relationship Id=\"rId" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"" + root + "worksheets/sheet" + part + ".xml\"/>";
        }
    }
    if (w.active_tab) {
        views = w.active_tab->empty() ? "" : "<bookViews><workbookView activeTab=\"" + *w.active_tab + "\"/></bookViews>";
    }
    workbook_rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/styles\" Target=\"" + root + "styles.xml\"/>";
    if (!w.shared_strings.empty()) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        workbook_rels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/sharedStrings\" Target=\"" + root + "sharedStrings.xml\"/>";
    }
    types += "</Types>";
    workbook_rels += "</Relationships>";
    zip.add_stored("[Content_Types].xml", types);
    zip.add_stored("_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"" + (w.absolute_targets ? "/" : "") + "xl/workbook.xml\"/></Relationships>");
    zip.add_stored("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"" + (w.strict ? " conformance=\"strict\"" : "") + "><workbookPr" + (w.date1904 ? " date1904=\"1\"" : "") + "/>" + views + "<sheets>" + sheets + "</sheets></workbook>");
    zip.add_stored("xl/_rels/workbook.xml.rels", workbook_rels);
    std::string xfs;
    for (const int id : w.cell_formats) {
        xfs += "<xf numFmtId=\"" + std::to_string(id) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    zip.add_stored("xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\"><numFmts>" + w.number_formats + "</numFmts>"
                   "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                   "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                   "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                   "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                   "<cellXfs>" + xfs + "</cellXfs></styleSheet>");
    if (!w.shared_strings.empty()) {
        zip.add_stored("xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + w.shared_strings + "</sst>");
    }
    const std::string p = w.sheet_prefix.empty() ? "" : w.sheet_prefix + ":";
    const std::string declaration = w.sheet_prefix.empty() ? "xmlns" : "xmlns:" + w.sheet_prefix;
    for (std::size_t i = 0; i < part_count; ++i) {
        if (i == 0 && w.first_sheet_part) {
            zip.add_stored("xl/worksheets/sheet1.xml", *w.first_sheet_part);
            continue;
        }
        zip.add_stored("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                       "<?xml version=\"1.0\"?><" + p + "worksheet " + declaration + "=\"" + ns +
                           "\"><" + p + "sheetViews><" + p + "sheetView workbookViewId=\"0\"" +
                           (w.sheets[i].selected ? " tabSelected=\"1\"" : "") + "/></" + p +
                           "sheetViews><" + p + "sheetData>" + w.sheets[i].cells + "</" + p +
                           "sheetData></" + p + "worksheet>");
    }
    return zip.finish();
}

// Shared strings of `depth` items, each opened inside the one before, and a cell naming the first.
inline std::string nested_items_package(std::size_t depth) {
    FixtureWorkbook book;
    std::string items;
    for (std::size_t i = 0; i < depth; ++i) items += "<si>";
    items += "<t>x</t>";
    for (std::size_t i = 0; i < depth; ++i) items += "</si>";
    book.shared_strings = items;
    book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", false}};
    return fixture_package(book);
}

// A workbook of `count` sheets stored as `parts` says, the first holding one number.
inline std::string many_sheets_package(std::size_t count, SheetParts parts) {
    FixtureWorkbook book;
    book.parts = parts;
    for (std::size_t i = 0; i < count; ++i) {
        book.sheets.push_back({"S" + std::to_string(i + 1), i == 0 ? "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" : "", false});
    }
    return fixture_package(book);
}

// The package with its part `name` replaced by the text that `next` makes a piece at a time
// (it appends a piece to its argument and says whether more follows), deflated at `level` as it
// is made, so that a part of a hundred megabytes is never held.
inline std::string with_deflated_part(const std::string& base, const std::string& name,
                                      const std::function<bool(std::string&)>& next, int level = 9) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string packed;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t size = 0;
    char out[1 << 16];
    bool more = true;
    while (more) {
        std::string text;
        more = next(text);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        size += text.size();
        stream.next_in = reinterpret_cast<Bytef*>(text.data());
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, more ? Z_NO_FLUSH : Z_FINISH);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // A local header of its own in front of the data, so the entry can be copied as it is.
    std::string source(30, '\0');
    source[0] = 'P', source[1] = 'K', source[2] = 3, source[3] = 4;
    source += packed;
    zip::Entry part;
    part.name = name;
    part.method = 8;
    part.crc = static_cast<std::uint32_t>(crc);
    part.compressed_size = packed.size();
    part.size = size;
    zip::Writer writer;
    for (const zip::Entry& e : zip::read_directory(base).entries) {
        if (e.name == name) {
            writer.add_copied(source, part);
        } else {
            writer.add_copied(base, e);
        }
    }
    return writer.finish();
}

// A workbook of one sheet holding `rows` rows of `columns` numeric cells without references,
// its sheet made ten thousand rows at a time; deflated at the fastest level, since the sheet
// runs to hundreds of megabytes.
inline std::string deflated_rows_package(std::size_t rows, std::size_t columns) {
    FixtureWorkbook book;
    book.sheets = {{"S", "", false}};
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string row = "<row>";
    for (std::size_t c = 0; c < columns; ++c) row += "<c><v>1</v></c>";
    row += "</row>";
    std::size_t made = 0;
    bool started = false;
    const auto next = [&](std::string& text) {
        if (!started) {
            text = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\"><sheetData>";
            started = true;
        }
        for (std::size_t i = 0; i < 10000 && made < rows; ++i, ++made) text += row;
        if (made < rows) return true;
        text += "</sheetData></worksheet>";
        return false;
    };
    return with_deflated_part(fixture_package(book), "xl/worksheets/sheet1.xml", next, 1);
}

// The text `head`, then `count` bytes of the letter x, then `tail`, in pieces of a megabyte.
inline std::function<bool(std::string&)> long_text_part(std::string head, std::size_t count,
                                                        std::string tail) {
    return [head = std::move(head), count, tail = std::move(tail), made = std::size_t{0},
            started = false](std::string& text) mutable {
        if (!started) {
            text = head;
            started = true;
        }
        const std::size_t piece = std::min<std::size_t>(count - made, 1 << 20);
        text.append(piece, 'x');
        made += piece;
        if (made < count) return true;
        text += tail;
        return false;
    };
}

}  // namespace lumora::testing
