// Damaged and hostile table files and pasted texts, each read in a child process with a
// bounded address space and time: every one ends in rows or in a sentence, never in a signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "platform/workbook.h"
#include "platform/zip_package.h"
#include "services/tables/table_files.h"
#include "services/tables/tabular_import.h"
#include "support/bounded_child.h"
#include "support/test_env.h"
#include "workbook_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::FixtureWorkbook;

// The refusal of a table past one of the caps, which it names.
std::string too_large_line(const std::string& passed) {
    return "error: The selected table is too large to import: it has more than " + passed +
           ". Save a part of it as a file of its own and import that.";
}
const std::string TOO_MANY_ROWS = too_large_line("100,000 rows");
const std::string TOO_MANY_COLUMNS = too_large_line("1,000 columns");
const std::string NOT_READ =
    "error: The workbook could not be read: the file is not a valid .xlsx or .xlsm workbook.";

const std::string MALFORMED = "error: The workbook could not be read: malformed_xml_error: ";

std::string rows_text(const TableRows& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (const auto& cell : row) out += "[" + cell + "]";
        out += "\n";
    }
    return out;
}

// The import of the file, as the rows it gave or the sentence it threw, in a bounded child.
testing::ChildOutcome imported(const fs::path& file) {
    return testing::run_bounded([&] { return rows_text(import_table_file(file.string())); });
}

fs::path put(const std::string& name, const std::string& bytes) {
    const fs::path file = testing::make_temp_dir("hostile") / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string one_sheet(const std::string& cells) {
    FixtureWorkbook book;
    book.sheets = {{"S", cells, false}};
    return testing::fixture_package(book);
}

const std::string SHEET_OPEN =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const std::string SHEET_CLOSE = "</sheetData></worksheet>";

TEST(HostileWorkbooks, CellStyleIndexesTheWorkbookDoesNotHaveReadAsPlainValues) {
    for (const std::string style : {"-1", "4000000000", "99"}) {
        const auto outcome = imported(put("style.xlsx", one_sheet(
            "<row r=\"1\"><c r=\"A1\" s=\"" + style + "\"><v>5</v></c></row>")));
        EXPECT_EQ(outcome.signal, 0) << style;
        EXPECT_EQ(outcome.text, "[5]\n") << style;
    }
}

// Each part ends in one exact sentence (the program's own for a reader that died in its child
// or a sheet past the caps, the parser's for malformed XML) or in the rows it holds: text of
// the library's insides would fail it.
TEST(HostileWorkbooks, DamagedSheetXmlEndsInRowsOrTheSentence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<![CDATA[", NOT_READ},
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#x110000;</t></is></c></row>" + SHEET_CLOSE, NOT_READ},
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&#x110000;b</v></c></row>" + SHEET_CLOSE, NOT_READ},
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>cut", NOT_READ},
        {SHEET_OPEN + "<row r=\"1\"><![CDATA[<c r=\"A1\"><v>1</v></c>", MALFORMED + "malformed CDATA section. (offset=152)"},
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"5000000\"><c><v>2</v></c></row>" + SHEET_CLOSE, NOT_READ},
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"9999999\"/>" + SHEET_CLOSE, NOT_READ},
        {"<", MALFORMED + "name must begin with an alphabet, but got this instead '"},
        {"<?", MALFORMED + "name must begin with an alphabet, but got this instead '"},
        {"<!--", MALFORMED + "malformed comment. (offset=3)"},
        {std::string("\0\0\0", 3),
         MALFORMED + "unsupported encoding. only 8 bit encodings are supported (offset=0)"},
        // A shared string the workbook does not have.
        {SHEET_OPEN + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>" + SHEET_CLOSE, NOT_READ},
    };
    for (const auto& [part, expected] : cases) {
        FixtureWorkbook book;
        book.sheets = {{"S", "", false}};
        book.first_sheet_part = part;
        const auto outcome = imported(put("damaged.xlsx", testing::fixture_package(book)));
        EXPECT_EQ(outcome.signal, 0) << part;
        EXPECT_EQ(outcome.exit_code, 0) << part;
        EXPECT_EQ(outcome.text, expected) << part;
    }
}

TEST(HostileWorkbooks, ASheetPastTheCapsIsRefusedWhileItIsUnpacked) {
    // Every row of Excel's largest sheet, fifteen cells each: 250 MB of sheet.
    const auto full = imported(put("full.xlsx", testing::deflated_rows_package(1048576, 15)));
    EXPECT_EQ(full.signal, 0);
    EXPECT_EQ(full.text, TOO_MANY_ROWS);
    // One row past the cap of rows, and a row as wide as a sheet may be.
    for (const auto& [rows, columns] : {std::pair<std::size_t, std::size_t>{100001, 1}, {1, 16384}}) {
        const auto outcome = imported(put("over.xlsx", testing::deflated_rows_package(rows, columns)));
        EXPECT_EQ(outcome.signal, 0) << rows;
        EXPECT_EQ(outcome.text, rows > 1 ? TOO_MANY_ROWS : TOO_MANY_COLUMNS) << rows;
    }
    // Exactly at the cap of rows is read.
    const auto at_cap = imported(put("cap.xlsx", testing::deflated_rows_package(100000, 1)));
    EXPECT_EQ(at_cap.signal, 0);
    EXPECT_EQ(std::count(at_cap.text.begin(), at_cap.text.end(), '\n'), 100000);
}

TEST(HostileWorkbooks, TheOtherSheetsAreNotRead) {
    FixtureWorkbook book;
    book.sheets = {{"Broken", "", false},
                   {"Active", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", true}};
    // The first sheet is damaged beyond reading; only the active one is handed on.
    book.first_sheet_part = "<![CDATA[";
    const auto outcome = imported(put("two.xlsx", testing::fixture_package(book)));
    EXPECT_EQ(outcome.text, "[1]\n");
}

// The child's own bound of several seconds stands for "at once": the scans these files once
// made took from 11 seconds to hours, and the library's sheets a gigabyte and more.
TEST(HostileWorkbooks, NestedSharedStringItemsAreRefusedAtOnce) {
    for (const std::size_t depth : {20'000, 200'000}) {
        const auto outcome = imported(put("nested.xlsx", testing::nested_items_package(depth)));
        EXPECT_EQ(outcome.signal, 0) << depth;
        EXPECT_EQ(outcome.text, NOT_READ) << depth;
    }
}

TEST(HostileWorkbooks, SheetsSharingAPartOrPastAnyProgramsCountAreRefused) {
    using testing::SheetParts;
    const std::vector<std::pair<std::size_t, SheetParts>> refused = {
        {2, SheetParts::one_id}, {3000, SheetParts::one_id}, {2, SheetParts::one_part},
        {3000, SheetParts::one_part}, {10'001, SheetParts::own}};
    for (const auto& [count, parts] : refused) {
        const auto outcome = imported(put("sheets.xlsx", testing::many_sheets_package(count, parts)));
        EXPECT_EQ(outcome.signal, 0) << count;
        EXPECT_EQ(outcome.text, NOT_READ) << count;
    }
    // Many sheets of their own are read: the library is told only of the active one.
    const auto many = imported(put("many.xlsx", testing::many_sheets_package(3000, SheetParts::own)));
    EXPECT_EQ(many.signal, 0);
    EXPECT_EQ(many.text, "[1]\n");
}

TEST(HostileWorkbooks, CellsPastTheLargestSheetAreDamage) {
    for (const std::string cells : {
             "<row r=\"100000000000000000000\"><c><v>1</v></c></row>",
             "<row r=\"1048577\"><c><v>1</v></c></row>",
             "<row><c r=\"A100000000000000000000\"><v>1</v></c></row>",
             "<row><c r=\"XFE1\"><v>1</v></c></row>",
             "<row><c r=\"AAAAAAAAAAAAAAAAAAAAA1\"><v>1</v></c></row>"}) {
        const auto outcome = imported(put("far.xlsx", one_sheet(cells)));
        EXPECT_EQ(outcome.signal, 0) << cells;
        EXPECT_EQ(outcome.text, NOT_READ) << cells;
    }
    // The last cell of the largest sheet is within it.
    FixtureWorkbook book;
    book.sheets = {{"S", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>", false}};
    EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), {10, 20'000, 100'000}).at(0).at(16383), "1");
}

// A workbook of one sheet named Marks with these cells and shared string items.
std::string marks(const std::string& cells, const std::string& shared = "") {
    FixtureWorkbook book;
    book.shared_strings = shared;
    book.sheets = {{"Marks", cells, false}};
    return testing::fixture_package(book);
}

const std::string CELL = "error: The workbook could not be read: cell ";

// Whatever form a text takes in the file, the first cell whose text is not UTF-8 is refused by
// name and none of the sheet is taken.
TEST(HostileWorkbooks, ATextThatIsNotUtf8IsRefusedNamingItsCell) {
    const std::string ok = "<c r=\"A1\" t=\"s\"><v>0</v></c>";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // A shared string in Latin-1.
        {marks("<row r=\"1\">" + ok + "<c r=\"B1\" t=\"s\"><v>1</v></c></row>",
               "<si><t>ok</t></si><si><t>caf\xE9</t></si>"),
         "B1 on the sheet \"Marks\" is not valid UTF-8 text."},
        // The bytes of half of a surrogate pair, in rich text runs and inline.
        {marks("<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>\xED\xA0\x80</t></r></is></c></row>"),
         "C2 on the sheet \"Marks\" is not valid UTF-8 text."},
        // An overlong form in a formula's stored text.
        {marks("<row r=\"3\"><c r=\"A3\" t=\"str\"><f>A1</f><v>\xC0\xAF</v></c></row>"),
         "A3 on the sheet \"Marks\" is not valid UTF-8 text."},
        // A byte cut off its character in an error cell, after a good row.
        {marks("<row r=\"1\">" + ok + "</row><row r=\"2\"><c r=\"D2\" t=\"e\"><v>#N/A\xC3</v></c></row>",
               "<si><t>ok</t></si>"),
         "D2 on the sheet \"Marks\" is not valid UTF-8 text."},
    };
    for (const auto& [package, expected] : cases) {
        const auto outcome = imported(put("latin.xlsx", package));
        EXPECT_EQ(outcome.signal, 0) << expected;
        EXPECT_EQ(outcome.text, CELL + expected);
    }
}

// The sheet's name is quoted only when a sentence can hold it.
TEST(HostileWorkbooks, ASheetNameNoSentenceCanHoldIsNotQuoted) {
    FixtureWorkbook book;
    book.sheets = {{std::string(40, 'N'), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xFF</t></is></c></row>", false}};
    const auto outcome = imported(put("named.xlsx", testing::fixture_package(book)));
    EXPECT_EQ(outcome.text, CELL + "A1 on the active sheet is not valid UTF-8 text.");
}

// A cell holds at most 32,767 characters (not bytes), however they are written.
TEST(HostileWorkbooks, ACellPastTheLongestTextIsRefusedNamingIt) {
    const auto inline_cell = [](const std::string& ref, const std::string& text) {
        return marks("<row r=\"" + ref.substr(1) + "\"><c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text +
                     "</t></is></c></row>");
    };
    std::string escaped_longest;
    for (int i = 0; i < 32'767; ++i) escaped_longest += "_x0041_";
    std::string accents;
    for (int i = 0; i < 32'767; ++i) accents += "\xC3\xA9";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {marks("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>" + std::string(32'768, 'x') + "</t></si>"),
         CELL + "A1 on the sheet \"Marks\" holds more than 32,767 characters."},
        {inline_cell("D4", std::string(40'000, 'y')),
         CELL + "D4 on the sheet \"Marks\" holds more than 32,767 characters."},
        {inline_cell("B2", escaped_longest + "_x0041_"),
         CELL + "B2 on the sheet \"Marks\" holds more than 32,767 characters."},
        {inline_cell("A1", std::string(32'767, 'z')), "[" + std::string(32'767, 'z') + "]\n"},
        {inline_cell("A1", accents), "[" + accents + "]\n"},
        {inline_cell("A1", escaped_longest), "[" + std::string(32'767, 'A') + "]\n"},
    };
    for (const auto& [package, expected] : cases) {
        const auto outcome = imported(put("long.xlsx", package));
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, expected) << expected.substr(0, 80);
    }
}

// A hundred megabytes of one text in a file of a few hundred kilobytes, shared or inline: the
// reader stops within a few megabytes of it, so a child that could not hold the whole text
// still gives the sentence.
TEST(HostileWorkbooks, AVastCellTextIsRefusedBeforeItIsHeld) {
    constexpr std::size_t VAST = 100u << 20;
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string shared_base =
        marks("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>");
    const std::string shared = testing::with_deflated_part(
        shared_base, "xl/sharedStrings.xml",
        testing::long_text_part("<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\"><si><t>a</t></si><si><t>",
                                VAST, "</t></si></sst>"));
    const std::string inline_base = marks("");
    const std::string in_sheet = testing::with_deflated_part(
        inline_base, "xl/worksheets/sheet1.xml",
        testing::long_text_part("<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                    "\"><sheetData><row r=\"7\"><c r=\"B7\" t=\"inlineStr\"><is><t>",
                                VAST, "</t></is></c></row></sheetData></worksheet>"));
    for (const auto& [package, cell] : {std::pair{shared, std::string("C1")}, std::pair{in_sheet, std::string("B7")}}) {
        EXPECT_LT(package.size(), 1u << 20);
        const fs::path file = put("vast.xlsx", package);
        const auto outcome = testing::run_bounded([&] { return rows_text(import_table_file(file.string())); },
                                                  std::size_t{80} << 20);
        EXPECT_EQ(outcome.signal, 0) << cell;
        EXPECT_EQ(outcome.text, CELL + cell + " on the sheet \"Marks\" holds more than 32,767 characters.");
    }
}

// Cells without a value (a formatted empty cell, an empty value, an empty inline text) widen
// the rows as far as the caps allow and never make a sheet too large.
TEST(HostileWorkbooks, EmptyCellsDoNotCountTowardTheCaps) {
    for (const std::string far : {"<c r=\"XFD1048576\" s=\"1\"/>", "<c r=\"XFD1048576\" s=\"1\"></c>",
                                  "<c r=\"XFD1048576\"><v></v></c>",
                                  "<c r=\"XFD1048576\" t=\"inlineStr\"><is><t></t></is></c>"}) {
        const auto outcome = imported(put("far.xlsx", marks(
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">" + far + "</row>")));
        EXPECT_EQ(outcome.signal, 0) << far;
        EXPECT_EQ(outcome.text, "[1]\n") << far;
    }
    // Within the caps they keep the rectangle, as the makers' readers do.
    EXPECT_EQ(imported(put("near.xlsx", marks("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" s=\"1\"/></row>"))).text,
              "[1][][]\n");
    // A value far away still makes the sheet too large.
    EXPECT_EQ(imported(put("value.xlsx", marks("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                               "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"))).text,
              TOO_MANY_ROWS);
}

TEST(HostileWorkbooks, AnExponentPastAnyIntegerReadsAsInfinity) {
    const auto outcome = imported(put("power.xlsx", marks(
        "<row r=\"1\"><c r=\"A1\"><v>10e9223372036854775807</v></c><c r=\"B1\"><v>-10e9223372036854775807</v></c>"
        "<c r=\"C1\"><v>10e-9223372036854775808</v></c></row>")));
    EXPECT_EQ(outcome.text, "[inf][-inf][0]\n");
}

TEST(HostileCsv, ARecordPastTheCapsIsRefusedBeforeItIsBuilt) {
    const auto commas = imported(put("commas.csv", std::string(49u << 20, ',')));
    EXPECT_EQ(commas.signal, 0);
    EXPECT_EQ(commas.text, TOO_MANY_COLUMNS);
    std::string lines;
    for (int i = 0; i < 100001; ++i) lines += "a\n";
    const auto rows = imported(put("lines.csv", lines));
    EXPECT_EQ(rows.text, TOO_MANY_ROWS);
}

TEST(HostilePaste, ATablePastTheCapsIsRefusedBeforeItIsBuilt) {
    const std::string refused =
        "error: The pasted table is too large: it has more than 100,000 rows, 1,000 columns or "
        "2,000,000 cells.";
    std::string wide_then_long(10000, ',');
    for (int i = 0; i < 100000; ++i) wide_then_long += "\nab";
    std::string long_then_wide;
    for (int i = 0; i < 3000; ++i) long_then_wide += "a\n";
    long_then_wide += std::string(999, ',');
    std::string at_caps;
    for (int i = 0; i < 2000; ++i) at_caps += std::string(999, ',') + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {wide_then_long, refused}, {long_then_wide, refused},
        {std::string(1000, ','), refused}, {at_caps, "2000 x 1000"}};
    for (const auto& [text, expected] : cases) {
        const auto outcome = testing::run_bounded([&] {
            const Matrix matrix = parse_tabular_text(text);
            return std::to_string(matrix.size()) + " x " + std::to_string(matrix.front().size());
        });
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, expected) << text.size();
    }
}

}  // namespace
}  // namespace lumora
