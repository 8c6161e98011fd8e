/*
 * Each test hands the bytes of a workbook to workbook::read_active_sheet and compares the rows of
 * text that come back with rows written out here. The bytes come from a FixtureWorkbook that the
 * test fills in and testing::fixture_package packs, from openpyxl itself, or from a saved fixture
 * file. Tests built on WorkbookRead go through its read(), which also has python3 and openpyxl
 * read the same bytes and compares the two readings. Tests that call the reader directly cover
 * limits, damage, the choice of sheet and forms where openpyxl's answer differs. The parameterised
 * suites take one table entry per test and use the same two comparisons.
 */
#include "platform/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/file_io.h"
#include "python_reference.h"
#include "workbook_fixture.h"

namespace lumora {
namespace {

using testing::FixtureSheet;
using testing::FixtureWorkbook;
using workbook::Rows;

// The first two numbers bound the sheet's two dimensions and the third bounds their product, the
// cells of the filled rectangle. They are far above what these tests build: the largest sheet here
// is 1000 by 26, or 26,000 cells.
constexpr workbook::SheetLimits NO_LIMITS{1'000'000, 20'000, 100'000'000};

// What python3 prints for each value openpyxl reads, None as empty text.
const char* const OPENPYXL_ROWS =
    "import json, sys, openpyxl\n"
    "book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
    "rows = [['' if v is None else str(v) for v in row]\n"
    "        for row in book.active.iter_rows(values_only=True)]\n"
    "print(json.dumps(rows))\n";

// openpyxl's rows reach each row's last cell; the import pads them to the longest.
Rows padded(Rows rows) {
    // Two passes are needed, since the longest row may come last. Rows of 2 and 4 cells give a
    // width of 4, and resize fills the short one with empty strings. With no rows the width stays
    // 0 and nothing changes.
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    for (auto& row : rows) row.resize(width);
    return rows;
}

// The comparison with openpyxl is a non-fatal EXPECT, so read() still returns our rows and the
// test goes on to compare them with its own literal. A failure of only one of the two tells
// whether the reader or the expected text is off.
struct WorkbookRead : ::testing::Test {
    // Our rows, checked against openpyxl's reading of the same file.
    Rows read(const std::string& package) {
        // Our reader works on the bytes in memory. The file below is written only for Python.
        Rows ours = workbook::read_active_sheet(package, NO_LIMITS);
        const auto file = testing::make_temp_dir("wb") / "book.xlsx";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the file. A named stream still open at that point could leave Python
        // a truncated package. Binary mode keeps line-feed bytes inside the zip from being
        // translated.
        std::ofstream(file, std::ios::binary) << package;
        const auto theirs = testing::run_python(OPENPYXL_ROWS, {file.string()});
        // Only openpyxl's rows are padded. Ours are compared as they are, so the reader has to
        // return a full rectangle by itself.
        EXPECT_EQ(ours, padded(testing::rows_of(theirs))) << "openpyxl reads otherwise";
        return ours;
    }
};

// How a number is written decides its Python type, and with it the text: 5 is an integer and
// prints "5", while 9.007199254740992E15 is a float and prints "9007199254740992.0". 1E+20 is past
// the size where Python prints a float in plain digits, so it becomes "1e+20". F2 has a formula
// but no stored value and reads as empty, since stored values are read and formulas are not
// computed.
TEST_F(WorkbookRead, ValuesReadAsPythonPrintsThem) {
    FixtureWorkbook book;
    // The second item is split into two runs that must be joined in order. The space before "text"
    // belongs to the second run, so trimming runs would give "richtext".
    book.shared_strings = "<si><t>Name</t></si><si><r><t>rich</t></r><r><t xml:space=\"preserve\"> text</t></r></si>";
    book.sheets = {{"Marks",
                    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                    "<c r=\"C1\"><v>5</v></c><c r=\"D1\"><v>2.5</v></c><c r=\"E1\"><v>1E+20</v></c>"
                    "<c r=\"F1\"><v>-0</v></c><c r=\"G1\"><v>9.007199254740992E15</v></c><c r=\"H1\" t=\"b\"><v>1</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\"><f>1+2</f><v>3</v></c><c r=\"B2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>a&amp;b</v></c>"
                    "<c r=\"C2\" t=\"b\"><f>1=1</f><v>1</v></c><c r=\"D2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                    "<c r=\"E2\" t=\"e\"><v>#N/A</v></c><c r=\"F2\"><f>1+1</f></c>"
                    "<c r=\"G2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c><c r=\"H2\" t=\"b\"><v>0</v></c></row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)),
              (Rows{{"Name", "rich text", "5", "2.5", "1e+20", "0", "9007199254740992.0", "True"},
                    {"3", "a&b", "True", "#DIV/0!", "#N/A", "", "inline", "False"}}));
}

TEST_F(WorkbookRead, DatesAndTimesByNumberFormat) {
    FixtureWorkbook book;
    // The letters d, y and s also occur in the quoted " days", and a d in the bracketed [Red].
    // Neither makes a date format, so the cells using them must stay the plain numbers 12 and
    // 12.5.
    book.number_formats =
        "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd h:mm\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; days&quot;\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.00\"/>";
    // A cell's s attribute is an index into this list, not a format number: s="2" picks 164, the
    // first custom format above. 14, 21 and 22 are built-in date, time and date-time formats,
    // which need no numFmt entry.
    book.cell_formats = {0, 14, 164, 21, 165, 166, 22};
    // Serials count days, and the fraction is the time of day: 0.520833333336 of a day is 12.5
    // hours, so B1 reads 12:30. In G1, 0.0000001 of a day is 0.00864 seconds, which rounds to 9
    // milliseconds. Serial -1 is the day before 1899-12-30, but 1.5 falls on 1900-01-01, because
    // serials below 60 are moved on by a day to allow for the 29 February 1900 that spreadsheets
    // count. H1 lies beyond the year 9999 and becomes "#VALUE!".
    book.sheets = {{"Dates",
                    "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>46086</v></c><c r=\"B1\" s=\"2\"><v>46086.520833333336</v></c>"
                    "<c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" s=\"4\"><v>12</v></c><c r=\"E1\" s=\"5\"><v>12.5</v></c>"
                    "<c r=\"F1\" s=\"6\"><v>1.5</v></c><c r=\"G1\" s=\"1\"><v>46086.0000001</v></c>"
                    "<c r=\"H1\" s=\"1\"><v>9999999</v></c><c r=\"I1\" s=\"1\"><v>-1</v></c></row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)),
              (Rows{{"2026-03-05 00:00:00", "2026-03-05 12:30:00", "12:00:00", "12", "12.5",
                     "1900-01-01 12:00:00", "2026-03-05 00:00:00.009000", "#VALUE!",
                     "1899-12-29 00:00:00"}}));
}

// Day 0 is 1904-01-01 here, so 1.5 is noon on 2 January, with none of the one-day shift that low
// serials get in the 1900 calendar. The same 46086 lands 1462 days later than in the test above,
// on 2030-03-06 instead of 2026-03-05.
TEST_F(WorkbookRead, The1904CalendarCountsFromItsOwnEpoch) {
    FixtureWorkbook book;
    book.date1904 = true;
    book.cell_formats = {0, 14};
    book.sheets = {{"Dates", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>46086</v></c><c r=\"B1\" s=\"1\"><v>1.5</v></c></row>", false}};
    EXPECT_EQ(read(testing::fixture_package(book)),
              (Rows{{"2030-03-06 00:00:00", "1904-01-02 12:00:00"}}));
}

TEST_F(WorkbookRead, RowsStartAtA1AndBlankCellsKeepTheRectangle) {
    FixtureWorkbook book;
    // Rows 1 and 3 are not in the sheet at all and must be made up, so that a row's position in
    // the result matches its number. D2 holds no value but still counts towards the width, which
    // makes the result 4 by 4.
    book.sheets = {{"Gaps",
                    "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"D2\"/></row>"
                    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>y</t></is></c></row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)),
              (Rows{{"", "", "", ""}, {"", "x", "", ""}, {"", "", "", ""}, {"y", "", "", ""}}));
}

TEST_F(WorkbookRead, TheActiveSheetIsRead) {
    FixtureWorkbook book;
    book.sheets = {{"First", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false},
                   {"Second", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>", true}};
    EXPECT_EQ(read(testing::fixture_package(book)), (Rows{{"2"}}));
}

// The workbook's own mark names the active sheet; a sheet's tabSelected mark does not.
TEST(WorkbookActiveSheet, TheWorkbookViewsActiveTabNamesIt) {
    // The mark is kept as text so that malformed values such as "x" and "-1" can be written into
    // the workbook.
    struct Case {
        std::optional<std::string> active_tab;  // as written; "" writes none
        int selected;                          // the sheet marked tabSelected, or -1
        std::string expected;
    };
    // The mark counts from zero, so "1" means the sheet whose A1 holds 2. A mark that is missing,
    // malformed or out of range falls back to the first sheet.
    const std::vector<Case> cases = {
        {"1", -1, "2"},  // as openpyxl writes it
        {"2", 0, "3"},   // the marks disagree: the workbook's wins
        {"", 1, "1"},    // no workbook mark: the first sheet
        {"3", 2, "1"},   // past the last sheet
        {"-1", 1, "1"},  {"x", 1, "1"}, {"0", 2, "1"},
    };
    for (const Case& c : cases) {
        FixtureWorkbook book;
        // Sheet i holds i + 1 in its only cell, so the value read tells which sheet was chosen. A
        // selected value of -1 equals no i and leaves all three unmarked.
        for (int i = 0; i < 3; ++i) {
            book.sheets.push_back({"S" + std::to_string(i + 1),
                                   "<row r=\"1\"><c r=\"A1\"><v>" + std::to_string(i + 1) + "</v></c></row>",
                                   i == c.selected});
        }
        // This is set in each case, even to "", which is not the same as leaving the optional
        // unset: an empty text stands for a workbook without the mark.
        book.active_tab = c.active_tab;
        EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), NO_LIMITS),
                  (Rows{{c.expected}}))
            << c.active_tab.value_or("(unset)") << " " << c.selected;
    }
}

TEST(WorkbookActiveSheet, AWorkbookMadeByOpenpyxl) {
    const auto file = testing::make_temp_dir("wb") / "made.xlsx";
    // Each pass saves over the same file, with a different sheet active.
    for (const int active : {0, 1, 2}) {
        const auto made = testing::run_python(
            "import sys, openpyxl\n"
            "book = openpyxl.Workbook()\n"
            "book.active.title = 'First'\n"
            "book.active['A1'] = 'first'\n"
            "for name in ('Second', 'Third'):\n"
            "    book.create_sheet(name)[f'A1'] = name.lower()\n"
            "book.active = int(sys.argv[2])\n"
            "book.save(sys.argv[1])\n"
            "print('ok')\n",
            {file.string(), std::to_string(active)});
        // This has to be fatal: if Python failed, the file would be absent or still hold the
        // workbook of the pass before, and the comparison below would mean nothing.
        ASSERT_EQ(made, "ok\n");
        const std::string expected[] = {"first", "second", "third"};
        EXPECT_EQ(workbook::read_active_sheet(testing::read_file(file), NO_LIMITS),
                  (Rows{{expected[active]}}))
            << active;
    }
}

TEST_F(WorkbookRead, AbsolutePartNamesAndSharedStringsBesideInlineOnes) {
    FixtureWorkbook book;
    book.absolute_targets = true;
    book.shared_strings = "<si><t>shared</t></si>";
    // C1 is a formula's text result, and its outer spaces are part of the value. White space is
    // dropped only around numbers, indexes and truth values, as the WhiteSpaceAroundNumbers case
    // shows.
    book.sheets = {{"Mixed",
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                    "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"str\"><f>x</f><v> spaced </v></c></row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)), (Rows{{"inline", "shared", " spaced "}}));
}

TEST_F(WorkbookRead, EmptyTextsAreEmptyCells) {
    FixtureWorkbook book;
    // The two empty items still take up indexes 1 and 2. If the reader skipped them, F1's index 3
    // would no longer reach "after".
    book.shared_strings = "<si><t>before</t></si><si><t></t></si><si><t/></si><si><t>after</t></si>";
    // G1 has a style but no value, yet it widens the row to seven cells.
    book.sheets = {{"Empty",
                    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                    "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"inlineStr\"><is><t></t></is></c>"
                    "<c r=\"E1\" t=\"str\"><f>x</f><v></v></c><c r=\"F1\" t=\"s\"><v>3</v></c><c r=\"G1\" s=\"0\"/></row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)),
              (Rows{{"before", "", "", "", "", "after", ""}}));
}

TEST_F(WorkbookRead, PrefixedWorksheetWithInlineStrings) {
    FixtureWorkbook book;
    // The sheet's elements carry the prefix x while the shared strings are written without one, so
    // the reader cannot rely on one fixed spelling of the tag names.
    book.sheet_prefix = "x";
    book.shared_strings = "<si><t>shared</t></si>";
    book.sheets = {{"Prefixed",
                    "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c>"
                    "<x:c r=\"B1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C1\" t=\"e\"><x:v>#REF!</x:v></x:c></x:row>",
                    false}};
    EXPECT_EQ(read(testing::fixture_package(book)), (Rows{{"inline", "shared", "#REF!"}}));
}

TEST_F(WorkbookRead, MacroEnabledWorkbookReads) {
    FixtureWorkbook book;
    // A macro-enabled workbook declares a different content type for its main part than a plain
    // one does, and must still be recognised as a workbook.
    book.main_type = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    book.sheets = {{"Macro", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>m</t></is></c></row>", false}};
    EXPECT_EQ(read(testing::fixture_package(book)), (Rows{{"m"}}));
}

// A sheet hand-written in a form a real writer uses (Excel and the Open XML SDK, where no such
// program is here), read as openpyxl reads it.
struct HandWritten {
    // This becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string shared_strings;
    std::string cells;
    Rows expected;
    // Cases without dates can leave this out; their cells then use format 0, the general one.
    std::vector<int> cell_formats = {0};
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from WorkbookRead.
class HandWrittenForms : public WorkbookRead, public ::testing::WithParamInterface<HandWritten> {};

TEST_P(HandWrittenForms, ReadAsOpenpyxlReadsThem) {
    FixtureWorkbook book;
    book.shared_strings = GetParam().shared_strings;
    book.cell_formats = GetParam().cell_formats;
    book.sheets = {{"S", GetParam().cells, false}};
    EXPECT_EQ(read(testing::fixture_package(book)), GetParam().expected);
}

// In CellsWithoutReferences a cell without a reference takes the column after the cell before it,
// and a row without a number follows the row before. In row 4, the cell after B4 is therefore C4
// and holds 1, and the one after E4 is F4 and holds True. F4 sets the width of six for all rows,
// and the jump from row 2 to row 4 leaves row 3 blank.
const HandWritten HAND_WRITTEN[] = {
    // Text typed through a Japanese input method: Excel keeps the reading of each part beside
    // the text, and no program shows it in the cell.
    {"PhoneticReadings",
     "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
     "<si><t>佐藤 花子</t><rPh sb=\"0\" eb=\"2\"><t>サトウ</t></rPh><rPh sb=\"3\" eb=\"5\"><t>ハナコ</t></rPh>"
     "<phoneticPr fontId=\"1\" type=\"noConversion\"/></si>"
     "<si><r><rPr><b/></rPr><t>山田</t></r><r><t xml:space=\"preserve\"> 太郎</t></r>"
     "<rPh sb=\"0\" eb=\"2\"><t>ヤマダ</t></rPh><phoneticPr fontId=\"1\"/></si>"
     "<si><t/><rPh sb=\"0\" eb=\"0\"><t>ヨミ</t></rPh></si>",
     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
     "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>大阪</t><rPh sb=\"0\" eb=\"2\"><t>オオサカ</t></rPh>"
     "<phoneticPr fontId=\"1\"/></is></c><c r=\"B2\" t=\"inlineStr\"><is><r><t>鈴木</t></r>"
     "<rPh sb=\"0\" eb=\"2\"><t>スズキ</t></rPh></is></c></row>",
     {{"東京", "佐藤 花子", "山田 太郎", ""}, {"大阪", "鈴木", "", ""}}},
    // Empty runs and empty texts beside full ones, in shared and inline strings, add nothing,
    // whatever item was read before them.
    {"EmptyRuns",
     "<si><t>Jones</t></si><si><r><t>Zoë </t></r><r><rPr><b/></rPr><t>Smith</t></r><r><rPr/><t/></r></si>"
     "<si><r><rPr/><t/></r><r><t>Okafor</t></r></si><si><t>Lee</t><r><t></t></r></si>",
     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
     "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
     "<c r=\"E1\" t=\"inlineStr\"><is><r><t>Ng</t></r><r><rPr/><t/></r></is></c></row>",
     {{"Jones", "Zoë Smith", "Okafor", "Lee", "Ng"}}},
    // A cell's reference is optional; blank cells before one without it hold their places.
    {"CellsWithoutReferences",
     "<si><t>absent</t></si><si/>",
     "<row><c t=\"inlineStr\"><is><t>Ada</t></is></c><c/><c t=\"s\"><v>0</v></c></row>"
     "<row><c t=\"inlineStr\"><is><t>Brahim</t></is></c><c t=\"inlineStr\"><is><t></t></is></c>"
     "<c><v></v></c><c t=\"s\"><v>1</v></c><c><v>78</v></c></row>"
     "<row r=\"4\"><c r=\"B4\"/><c><v>1</v></c><c r=\"E4\" t=\"str\"><f>x</f><v/></c><c t=\"b\"><v>1</v></c></row>",
     {{"Ada", "", "absent", "", "", ""},
      {"Brahim", "", "", "", "78", ""},
      {"", "", "", "", "", ""},
      {"", "", "1", "", "", "True"}}},
    // Pretty-printed values: white space around numbers, shared string indexes, truth values.
    {"WhiteSpaceAroundNumbers",
     "<si><t>Mark</t></si>",
     "<row r=\"1\"><c r=\"A1\"><v> 42 </v></c><c r=\"B1\"><v>42\n</v></c>"
     "<c r=\"C1\"><v>\n\t\t2.5\r\n\t</v></c><c r=\"D1\" s=\"1\"><v> 46086\n</v></c>"
     "<c r=\"E1\" t=\"s\"><v> 0 </v></c><c r=\"F1\" t=\"b\"><v>\n1\n</v></c>"
     "<c r=\"G1\"><f>1+1</f><v> 2 </v></c></row>",
     {{"42", "42", "2.5", "2026-03-05 00:00:00", "Mark", "True", "2"}},
     {0, 14}},
    // Line ends and tabs written as character references (LibreOffice writes a lone CR so)
    // keep their characters; a line end written as it is reads as a line feed, as XML says.
    {"CharacterReferences",
     "<si><t>carriage&#13;return</t></si><si><t>cr&#xD;lf&#10;tab&#9;end</t></si>"
     "<si><t>written\r\nline\rends</t></si><si><t><![CDATA[kept &#13; as\r\nis]]></t></si>",
     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
     "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
     "<c r=\"E1\" t=\"inlineStr\"><is><t>in&#13;line</t></is></c>"
     "<c r=\"F1\" t=\"str\"><f>x</f><v>formula&#13;text</v></c></row>",
     {{"carriage\rreturn", "cr\rlf\ntab\tend", "written\nline\nends", "kept &#13; as\nis", "in\rline",
       "formula\rtext"}}},
    // Dates stored as ISO 8601 text come in as the serial dates do.
    {"DatesWrittenAsText",
     "",
     "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2026-03-05T00:00:00</v></c>"
     "<c r=\"B1\" t=\"d\" s=\"1\"><v>2026-03-05T12:30:00.250</v></c>"
     "<c r=\"C1\" t=\"d\"><v>12:30:00</v></c><c r=\"D1\" s=\"1\"><v>46086</v></c></row>",
     {{"2026-03-05 00:00:00", "2026-03-05 12:30:00.250000", "12:30:00", "2026-03-05 00:00:00"}},
     {0, 22}},
};

// The last argument names each test after its entry; without it the tests would be numbered by
// position.
INSTANTIATE_TEST_SUITE_P(Excel, HandWrittenForms, ::testing::ValuesIn(HAND_WRITTEN),
                         [](const auto& info) { return std::string(info.param.name); });

// Hand-written: dates stored as text that openpyxl reads otherwise. It shows a date alone
// without its midnight, and refuses the whole workbook for a text that is no date; the text
// is kept as it is written.
TEST(WorkbookDates, DatesWrittenAsTextInTheFormOfTheOthers) {
    FixtureWorkbook book;
    book.sheets = {{"Dates",
                    "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2026-03-05</v></c>"
                    "<c r=\"B1\" t=\"d\"><v>next Tuesday</v></c><c r=\"C1\" t=\"d\"><v></v></c></row>",
                    false}};
    // The reader is called directly here, since read() would also demand agreement with openpyxl.
    // An empty date text gives an empty cell, not an error.
    EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), NO_LIMITS),
              (Rows{{"2026-03-05 00:00:00", "next Tuesday", ""}}));
}

// A date-formatted cell whose value is no finite number: "#VALUE!", as openpyxl reads a serial
// outside the dates (it refuses the whole workbook for the text).
TEST(WorkbookDates, ADateCellHoldingNoNumberReadsAsAnError) {
    FixtureWorkbook book;
    book.cell_formats = {0, 14};
    // 1e400 is too large for a double and turns into infinity, while 1e300 is finite but far
    // outside the calendar; under a date format both end as "#VALUE!". E1 holds the same 1e400
    // without a date format and so reads as "inf".
    book.sheets = {{"Dates",
                    "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>abc</v></c><c r=\"B1\" s=\"1\"><v>1e400</v></c>"
                    "<c r=\"C1\" s=\"1\"><v>-1e400</v></c><c r=\"D1\" s=\"1\"><v>1e300</v></c>"
                    "<c r=\"E1\"><v>1e400</v></c></row>",
                    false}};
    EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), NO_LIMITS),
              (Rows{{"#VALUE!", "#VALUE!", "#VALUE!", "#VALUE!", "inf"}}));
}

// Hand-written in the Strict names Excel's "Strict Open XML Spreadsheet" uses (openpyxl reads
// none of it): it reads as the same workbook in the transitional names does.
TEST(WorkbookStrict, AStrictWorkbookReadsAsItsTransitionalTwin) {
    FixtureWorkbook book;
    book.shared_strings = "<si><t>Name</t></si><si><t>Born</t></si><si><t>Ada</t></si>";
    book.number_formats = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>";
    book.cell_formats = {0, 164};
    // The first sheet is a decoy: reading it by mistake would give a single "0".
    book.sheets = {{"Notes", "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>", false},
                   {"Class",
                    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>46086</v></c>"
                    "<c r=\"C2\" t=\"d\" s=\"1\"><v>2026-03-05T00:00:00</v></c><c r=\"D2\"><v>91</v></c>"
                    "<c r=\"E2\" t=\"inlineStr\"><is><t>note</t></is></c></row>",
                    true}};
    // The first row has two cells and is padded to five, the width set by E2.
    const Rows expected = {{"Name", "Born", "", "", ""},
                           {"Ada", "2026-03-05 00:00:00", "2026-03-05 00:00:00", "91", "note"}};
    EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), NO_LIMITS), expected);
    // Only this switch changes between the two packages, so any difference in the rows comes from
    // the Strict names.
    book.strict = true;
    const std::string strict = testing::fixture_package(book);
    // Makes sure the package really carries the Strict namespace; otherwise the last check could
    // pass by reading the transitional form twice. The search looks at the raw bytes, so it needs
    // that part to be stored uncompressed.
    ASSERT_NE(strict.find("http://purl.oclc.org/ooxml/spreadsheetml/main"), std::string::npos);
    EXPECT_EQ(workbook::read_active_sheet(strict, NO_LIMITS), expected);
}

std::string fixture(const std::string& name) {
    // The path starts from the source directory fixed at compile time, so the tests find their
    // fixtures whatever directory they run from.
    return std::string(LUMORA_TEST_SOURCE_DIR) + "/services/tables/fixtures/" + name;
}

Rows column(std::initializer_list<const char*> texts) {
    Rows rows;
    // The inner braces make each text a row of its own with one cell.
    for (const char* t : texts) rows.push_back({t});
    return rows;
}

struct MadeBy {
    // The part before the first dot becomes the test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* file;
    Rows expected;
};

// Workbooks as real spreadsheet programs save them (gnumeric's ssconvert and LibreOffice, made
// by fixtures/make_fixtures.sh): the expected rows are what openpyxl gave when they were made.
class WorkbooksMadeByOtherPrograms : public WorkbookRead, public ::testing::WithParamInterface<MadeBy> {};

TEST_P(WorkbooksMadeByOtherPrograms, ReadAsOpenpyxlReadsThem) {
    // The saved file takes the same path as the packages built in memory, so its rows are checked
    // both against openpyxl's reading now and against the recorded ones.
    EXPECT_EQ(read(file_io::read_file(fixture(GetParam().file))), GetParam().expected);
}

Rows far_away() {
    Rows rows(1000, std::vector<std::string>(26));
    // Indexes count from zero, so this is cell Z1000. It is the only one of the 26,000 cells with
    // text; the others must come back as empty strings.
    rows[999][25] = "far away";
    return rows;
}

// In the decimals the text is the shortest that gives the same double back, so 0.1 stored with 21
// digits still reads "0.1". A third keeps 16 digits from gnumeric but only the 15 that LibreOffice
// stored. The gnumeric column has one entry more, the "inf".
const MadeBy MADE_BY[] = {
    // Three sheets, the third active; gnumeric names each sheet's title as a text constant.
    {"gnumeric_three_sheets.xlsx",
     {{"Name", "Score", "Grade", "Comment"},
      {"Ada", "91", "A", "Excellent work"},
      {"Brahim", "78", "B", "Good"},
      {"Chloé", "85", "A", "Excellent work"},
      {"Dmitri", "62", "C", "Needs practice"},
      {"Eun-ji", "70", "B", "Good"},
      {"Fatima", "99", "A", "Outstanding"},
      {"Gustav", "55", "D", "See me"},
      {"Hana", "88", "A", "Excellent work"},
      {"Íñigo", "73", "B", "Good"},
      {"Marks", "0", "Notes", "Intro"}}},
    {"gnumeric_far.xlsx", far_away()},
    // Named text constants beside a name that refers to cells.
    {"gnumeric_named_text.xlsx",
     {{"Pupil", "House"}, {"Ada", "Red"}, {"Brahim", "Blue"}, {"Chloé", "Red"}}},
    {"libreoffice_named_text.xlsx",
     {{"Pupil", "House"}, {"Ada", "Red"}, {"Brahim", "Blue"}, {"Chloé", "Red"}}},
    // gnumeric stores 21 significant digits, LibreOffice 15 with three-digit exponents.
    {"gnumeric_decimals.xlsx",
     column({"Value", "3.14159", "0.3333333333333333", "0.001", "1e-07", "6.02e+23", "6.626e-34",
             "0.1", "0.2", "0.3", "2.5", "-0.3", "123456.789", "inf", "5e-324",
             "2.225073858507201e-308", "9.81", "299792458", "1e+22", "1e+23", "0.007"})},
    // gnumeric ends every item with a bold or coloured run with an empty run; LibreOffice writes
    // a lone CR, tab and line feed as character references.
    {"gnumeric_rich_text.xlsx",
     {{"Name", "Note"}, {"Zoë Smith", "Jones"}, {"Li Ming 李明", "absent"}, {"Ada Lovelace", "present"},
      {"Zoë Smith", "Jones"}, {"Li Ming 李明", "absent"}}},
    {"libreoffice_rich_text.xlsx",
     {{"Name", "Note"}, {"Zoë Smith", "Jones"}, {"Li Ming 李明", "carriage\rreturn"},
      {"Ada Lovelace", "tab\tand\nnewline"}, {"Zoë Smith", "Jones"}, {"Li Ming 李明", "carriage\rreturn"}}},
    {"libreoffice_decimals.xlsx",
     column({"Value", "3.14159", "0.333333333333333", "0.001", "1e-07", "6.02e+23", "6.626e-34",
             "0.1", "0.2", "0.3", "2.5", "-0.3", "123456.789", "5e-324", "2.2250738585072e-308",
             "9.81", "299792458", "1e+22", "1e+23", "0.007"})},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbooksMadeByOtherPrograms, ::testing::ValuesIn(MADE_BY),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // Test names may not contain a dot, so "gnumeric_far.xlsx" becomes
                             // "gnumeric_far". A name without a dot would be kept whole, since
                             // find then returns npos.
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

TEST(WorkbookLimits, AnEmptySheetHasNoRows) {
    FixtureWorkbook book;
    book.sheets = {{"Empty", "", false}};
    // The result has no rows at all, which is not the same as one row without cells.
    EXPECT_EQ(workbook::read_active_sheet(testing::fixture_package(book), NO_LIMITS), Rows{});
}

TEST(WorkbookLimits, ASheetBeyondTheLimitsIsRefused) {
    FixtureWorkbook book;
    // One cell at C3 is enough to claim three rows and three columns, because the rectangle from
    // A1 is filled in. Limits therefore apply to those 9 cells and not to the one that is stored.
    book.sheets = {{"Big", "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row>", false}};
    const std::string package = testing::fixture_package(book);
    // Each set breaks one limit only: 2 is below 3 in one dimension, then in the other, and 8 is
    // below the 9 cells.
    for (const workbook::SheetLimits limits :
         {workbook::SheetLimits{2, 10, 100}, workbook::SheetLimits{10, 2, 100},
          workbook::SheetLimits{10, 10, 8}}) {
        EXPECT_THROW(workbook::read_active_sheet(package, limits), workbook::SheetTooLarge);
    }
    // Limits are inclusive: a sheet that meets all three exactly is still read.
    EXPECT_EQ(workbook::read_active_sheet(package, {3, 3, 9}).size(), 3u);
}

TEST(WorkbookLimits, PackageSizeIsWhatTheDirectoryDeclares) {
    // The package holds no workbook parts, so the size can be asked for before anything is known
    // about the content. The total is the sum of the two contents, 1000 + 234, without names or
    // headers.
    zip::Writer zip;
    zip.add_stored("a.xml", std::string(1000, 'a'));
    zip.add_stored("b.xml", std::string(234, 'b'));
    const workbook::PackageSize size = workbook::package_size(zip.finish());
    EXPECT_EQ(size.unpacked, 1234u);
    EXPECT_FALSE(size.zip64);
}

TEST(WorkbookDamage, WhatIsNoWorkbookIsAWorkbookError) {
    FixtureWorkbook book;
    book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false}};
    const std::string good = testing::fixture_package(book);
    std::string bad_crc = good;
    // Changes one letter of the sheet's XML after packing, so the content no longer matches the
    // checksum stored for it. As in the Strict test, the text can be found only because the part
    // is stored uncompressed.
    bad_crc[bad_crc.find("<row") + 1] = 'x';
    // The half package has lost its end, where a zip keeps its directory. The empty string checks
    // that having no bytes at all is reported in the same way.
    for (const std::string& bytes :
         {std::string("garbage"), std::string(), good.substr(0, good.size() / 2), bad_crc}) {
        try {
            workbook::read_active_sheet(bytes, NO_LIMITS);
            // Reached only when the read returns normally, which is a failure here. An exception
            // of an unrelated type passes the catch below and fails the test too.
            ADD_FAILURE() << "read " << bytes.size() << " bytes";
        } catch (const workbook::WorkbookError& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
}

}  // namespace
}  // namespace lumora
