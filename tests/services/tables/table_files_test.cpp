/*
 * Drives the import and export of table files through real files in a temporary folder and
 * compares rows, bytes on disk and whole error sentences. A test writes its input with the
 * fixture, hands the path to the importer, and checks either the rows it returns or the text of
 * the exception it throws. Exports go the other way: a table is written, then its bytes are read
 * raw or imported again. Later tests run python3 with its csv module and openpyxl on the same
 * files, so that both directions are also held against an independent reader and writer.
 */
#include "services/tables/table_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/zip_package.h"
#include "python_reference.h"
#include "platform/file_io.h"
#include "workbook_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The two refusals that depend on the name alone are expected as ValueError; refusals that come
// from the content, the size or the system are expected as TableFileError.
const char* const UNSUPPORTED = "Supported table files are CSV and Excel .xlsx/.xlsm files.";
const char* const EXPORT_REFUSED = "Export filename must end in .csv or .xlsx.";
// The refusal of a table past one of the caps names that one.
std::string too_large(const std::string& passed) {
    return "The selected table is too large to import: it has more than " + passed +
           ". Save a part of it as a file of its own and import that.";
}
const char* const SAVE_AS_CSV_UTF8 = " Save it as \"CSV UTF-8\" and import it again.";

// GoogleTest builds a new fixture object for each test, so `dir` is made afresh and a listing of
// it shows what that one test left behind.
struct TableFiles : ::testing::Test {
    fs::path dir = testing::make_temp_dir("tables");

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Binary mode keeps CR, LF and NUL bytes as given. The stream is a temporary, so it is flushed
    // and closed at the end of its statement, before the path is returned and can be opened by the
    // importer. A file already there is overwritten.
    std::string put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return path(name);
    }

    // The text of the error the call throws, or "(none)".
    template <typename Error, typename F>
    static std::string error_of(F&& f) {
        // Callers name Error and let F be deduced. An exception of an unrelated type is not caught
        // here and fails the test by escaping; a call that throws nothing gives "(none)", which
        // then shows up as an ordinary mismatch of strings.
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "(none)";
    }

    // Sorted because a directory is listed in no set order. The listing does not descend, so a
    // subfolder counts as one name and what lies inside it is not shown.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(TableFileExtension, LastComponentsDotNeitherFirstNorLast) {
    // In "dir.csv/marks" the dot belongs to the folder, so there is no extension. In ".csv" the
    // dot is first and in "marks." it is last, and both give an empty string too. The result is
    // lowered, as "a/b.XLSX" shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"marks.csv", ".csv"},     {"MARKS.CSV", ".csv"},   {"a/b.XLSX", ".xlsx"},
        {"book.xlsm", ".xlsm"},    {"notes.txt", ".txt"},   {"marks", ""},
        {".csv", ""},              {"marks.", ""},          {"dir.csv/marks", ""},
        {"a.b.csv", ".csv"},       {"", ""}};
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(table_file_extension(path), extension) << path;
    }
}

TEST_F(TableFiles, OtherExtensionsAreRefusedBeforeAnythingIsOpened) {
    // None of these files exists. An importer that opened the file first would report a failed
    // read, so getting the sentence about supported formats shows that the name is checked before
    // the disk is touched.
    for (const char* name : {"notes.txt", "marks", ".csv", "marks.", "missing.ods"}) {
        EXPECT_EQ(error_of<ValueError>([&] { import_table_file(path(name)); }), UNSUPPORTED) << name;
    }
}

TEST_F(TableFiles, ExtensionCaseDoesNotMatter) {
    put("upper.CSV", "a,b\r\n");
    EXPECT_EQ(import_table_file(path("upper.CSV")), (TableRows{{"a", "b"}}));
    TableComponent table(TableRows{{"x"}});
    export_table_file(table, path("book.XLSX"));
    EXPECT_EQ(import_table_file(path("book.XLSX")), (TableRows{{"x"}}));
}

TEST_F(TableFiles, CsvWithOrWithoutByteOrderMarkReadsAlike) {
    const std::string body = "Name,Score\r\nAnn,17\r\n";
    const TableRows plain = import_table_file(put("plain.csv", body));
    EXPECT_EQ(plain, (TableRows{{"Name", "Score"}, {"Ann", "17"}}));
    // The mark must not become part of the first cell, or the header would read as three extra
    // bytes followed by "Name" and no longer match the unmarked file.
    EXPECT_EQ(import_table_file(put("marked.csv", "\xEF\xBB\xBF" + body)), plain);
    // Only one mark is skipped; a second is text.
    EXPECT_EQ(import_table_file(put("twice.csv", "\xEF\xBB\xBF\xEF\xBB\xBFx"))[0][0], "\xEF\xBB\xBFx");
}

TEST_F(TableFiles, CsvRowsArePaddedAndTrailingBlankRowsDropped) {
    // Trailing blank rows go before the width is taken: in the third case the dropped ",," has
    // three cells, yet the result is two wide. Blank rows above the last filled one stay and still
    // count for the width, as in the final case, where "," makes "last" a row of two.
    const std::vector<std::pair<std::string, TableRows>> cases = {
        {"a\nb,c,d\ne,f\n", {{"a", "", ""}, {"b", "c", "d"}, {"e", "f", ""}}},
        {"a,b\n\nc,d\n", {{"a", "b"}, {"", ""}, {"c", "d"}}},
        {"a,b\n\n , \n,,\n\n", {{"a", "b"}}},
        // Python's white space: no-break spaces and line separators are blank too.
        {"a\n\xC2\xA0,\xE2\x80\xA8\n", {{"a"}}},
        {"\n\n\n", {}},
        {"", {}},
        {"  spaced  , x\n", {{"  spaced  ", " x"}}},
        {" \n,\nlast\n", {{" ", ""}, {"", ""}, {"last", ""}}}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(import_table_file(put("c" + std::to_string(i) + ".csv", cases[i].first)),
                  cases[i].second)
            << json::dump_ascii(cases[i].first);
    }
}

TEST_F(TableFiles, CsvThatIsNotUtf8IsRefusedWithItsPlaceAndTheFormToSaveIn) {
    put("bad.csv", "a,b\r\nc\xC3\xA9,\xFF");
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path("bad.csv")); }),
              std::string("The table file is not valid UTF-8 text at line 2, column 4: it was "
                          "saved in another encoding.") +
                  SAVE_AS_CSV_UTF8);
    // Windows-1252, as a spreadsheet's plain "CSV" saves it: "Zoë" and "café".
    put("latin.csv", "Name,Note\r\nZo\xEB,caf\xE9\r\n");
    // 0xEB opens a three-byte sequence in UTF-8, but a comma follows where a continuation byte is
    // needed, so the error is placed at the 0xEB itself, column 3, and not at the comma.
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path("latin.csv")); }),
              std::string("The table file is not valid UTF-8 text at line 2, column 3: it was "
                          "saved in another encoding.") +
                  SAVE_AS_CSV_UTF8);
}

// UTF-16 ("Unicode text"), with a byte-order mark either way round or without one, is named.
TEST_F(TableFiles, Utf16TextIsNamedAsSuch) {
    // Widens text by pairing each character with a zero byte, which is right for ASCII alone.
    // `little` puts the zero second, otherwise it comes first.
    const auto utf16 = [](const std::string& ascii, bool little) {
        std::string out;
        for (char ch : ascii) {
            // The braces select the constructor that takes a list of characters. With parentheses
            // the first argument would be a count, and the result a run of the second character.
            out += little ? std::string{ch, '\0'} : std::string{'\0', ch};
        }
        return out;
    };
    // Without a byte-order mark these bytes are ASCII and NULs, which is valid UTF-8. The check
    // for broken UTF-8 would let them through, so the last two cases need a detection of their
    // own.
    const std::string text = "Name\tScore\r\nAnn\t12\r\nBob\t7\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"le_bom.csv", "\xFF\xFE" + utf16(text, true)},
        {"be_bom.csv", "\xFE\xFF" + utf16(text, false)},
        {"le.csv", utf16(text, true)},
        {"be.csv", utf16(text, false)}};
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(put(name, bytes)); }),
                  std::string("The table file is UTF-16 text (\"Unicode text\"), not UTF-8.") +
                      SAVE_AS_CSV_UTF8)
            << name;
    }
}

// A file whose content is another format than its name says is named by what it is.
TEST_F(TableFiles, AFileOfAnotherFormatThanItsNameIsNamedByWhatItIs) {
    testing::FixtureWorkbook book;
    book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false}};
    const std::string xlsx = testing::fixture_package(book);
    // Just enough of an OpenDocument package to be recognised: it is a zip like an .xlsx, so the
    // zip signature by itself cannot tell the two apart and the entries have to be looked at.
    zip::Writer ods_zip;
    ods_zip.add_stored("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    ods_zip.add_stored("content.xml", "<office:document-content/>");
    const std::string ods = ods_zip.finish();
    // The signature and 504 zeros make 512 bytes with no workbook content behind them, so the
    // format has to be named without parsing a sheet.
    const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
    const std::string save_as =
        " Save it as an Excel workbook (.xlsx) or as \"CSV UTF-8\" and import it again.";
    // The put calls run while the list is built, so the files are on disk before the first import.
    // Renaming is advised where the content is readable under another extension; the .ods and .xls
    // cases are told to save again, since a new name would not help them. "marks.CSV" is reported
    // as ending in .csv, in lower case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {put("marks.csv", xlsx),
         "The table file is an Excel workbook, not CSV text, although its name ends in .csv. "
         "Rename it to end in .xlsx and import it again."},
        {put("marks.CSV", ods),
         "The table file is an OpenDocument spreadsheet (.ods), not CSV text, although its name "
         "ends in .csv." + save_as},
        {put("old.csv", xls),
         "The table file is an Excel 97-2003 workbook (.xls), not CSV text, although its name "
         "ends in .csv." + save_as},
        {put("marks.xlsx", ods),
         "The table file is an OpenDocument spreadsheet (.ods), not an Excel workbook, although "
         "its name ends in .xlsx." + save_as},
        {put("old.xlsm", xls),
         "The table file is an older Excel 97-2003 workbook (.xls), although its name ends in "
         ".xlsm." + save_as},
        {put("text.xlsx", "Name,Score\n"),
         "The table file is text, not an Excel workbook, although its name ends in .xlsx. If it "
         "is CSV text, rename it to end in .csv and import it again."},
    };
    for (const auto& [file, sentence] : cases) {
        EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(file); }), sentence) << file;
    }
    // The workbook under its own name is read.
    EXPECT_EQ(import_table_file(put("good.xlsx", xlsx)), (TableRows{{"1"}}));
}

TEST_F(TableFiles, ReadFailuresCarryTheSystemsMessage) {
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path("missing.csv")); }),
              "The table file could not be read: No such file or directory");
    // A folder with a supported extension passes the check of the name, so this refusal has to
    // come from the attempt to read it.
    fs::create_directories(dir / "folder.xlsx");
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path("folder.xlsx")); }),
              "The table file could not be read: Is a directory");
}

TEST_F(TableFiles, ExportedCsvStartsWithTheMarkAndEndsEveryRecordWithCrLf) {
    // The last row is one cell short and is padded to two empty cells, written as a lone comma. It
    // is in the bytes but not in the rows read back, because the import drops trailing blank rows.
    // The line feed inside the quoted cell stays a bare LF; CR LF is used between records.
    TableComponent table(TableRows{{"Name", "Note"}, {"Ann", "says \"hi\", then\nleaves"}, {""}});
    export_table_file(table, path("out.csv"));
    EXPECT_EQ(testing::read_file(dir / "out.csv"),
              "\xEF\xBB\xBFName,Note\r\nAnn,\"says \"\"hi\"\", then\nleaves\"\r\n,\r\n");
    EXPECT_EQ(import_table_file(path("out.csv")),
              (TableRows{{"Name", "Note"}, {"Ann", "says \"hi\", then\nleaves"}}));
}

TEST_F(TableFiles, ARowWhoseOnlyCellIsEmptyIsWrittenQuoted) {
    TableComponent table(TableRows{{"a"}, {""}, {"b"}});
    export_table_file(table, path("one.csv"));
    // Unquoted, the middle row would be an empty line, which Python's csv reader returns as a row
    // with no cells. The literal is split after the mark because a hex escape swallows the hex
    // digits that follow it, and "a" is one.
    EXPECT_EQ(testing::read_file(dir / "one.csv"), "\xEF\xBB\xBF" "a\r\n\"\"\r\nb\r\n");
    EXPECT_EQ(import_table_file(path("one.csv")), (TableRows{{"a"}, {""}, {"b"}}));
}

TEST_F(TableFiles, ExportWritesARectangleAndLeavesTheTableAsItIs) {
    TableComponent table(TableRows{{"a", "b", "c"}, {"d"}});
    export_table_file(table, path("ragged.csv"));
    // The padding to three columns appears in the file below but not here, so the export must fill
    // out the short row without changing the caller's table.
    EXPECT_EQ(table.rows, (TableRows{{"a", "b", "c"}, {"d"}}));
    EXPECT_EQ(testing::read_file(dir / "ragged.csv"), "\xEF\xBB\xBF" "a,b,c\r\nd,,\r\n");
    // An .xlsm can be imported but not exported. The listing at the end shows that a refused name
    // leaves no file behind, not even an empty one.
    EXPECT_EQ(error_of<ValueError>([&] { export_table_file(table, path("macro.xlsm")); }),
              EXPORT_REFUSED);
    EXPECT_EQ(error_of<ValueError>([&] { export_table_file(table, path("marks.txt")); }),
              EXPORT_REFUSED);
    EXPECT_EQ(table.rows, (TableRows{{"a", "b", "c"}, {"d"}}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"ragged.csv"});
}

TEST_F(TableFiles, WorkbookRoundTripKeepsTheRectangle) {
    // The third column is empty throughout and the last row is a cell short. The test fails if
    // empty cells at the right edge are lost on writing or on reading, because the width would
    // shrink to two.
    TableComponent table(TableRows{{"Name", "", ""}, {"", "17", ""}, {"x", "two\nlines"}});
    export_table_file(table, path("round.xlsx"));
    EXPECT_EQ(import_table_file(path("round.xlsx")),
              (TableRows{{"Name", "", ""}, {"", "17", ""}, {"x", "two\nlines", ""}}));
}

TEST_F(TableFiles, ExportedWorkbookHasOneSheetNamedTable) {
    TableComponent table(TableRows{{"a"}});
    export_table_file(table, path("one.xlsx"));
    const std::string bytes = testing::read_file(dir / "one.xlsx");
    const zip::Directory directory = zip::read_directory(bytes);
    std::string workbook;
    std::size_t worksheets = 0;
    for (const zip::Entry& e : directory.entries) {
        if (e.name == "xl/workbook.xml") workbook = zip::unpack(bytes, e);
        // The prefix takes in the sheet parts but not their relationship parts, which lie in a
        // _rels folder below xl/worksheets.
        worksheets += e.name.starts_with("xl/worksheets/sheet") ? 1 : 0;
    }
    EXPECT_NE(workbook.find("<sheet name=\"Table\""), std::string::npos) << workbook;
    EXPECT_EQ(worksheets, 1u);
}

TEST_F(TableFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    put("marks.csv", "old");
    const fs::path target = dir / "marks.csv";
    // Calls the replacing step directly, with a writer that fails halfway. The half already
    // written must not have reached the target, and the writer's own exception comes out with its
    // type unchanged.
    EXPECT_THROW(file_io::replace_file(target,
                                             [](const file_io::ByteSink& write) {
                                                 write("half of the new");
                                                 throw std::runtime_error("disk gone");
                                             }),
                 std::runtime_error);
    EXPECT_EQ(testing::read_file(target), "old");
    // A folder in the target's place cannot be replaced.
    fs::create_directories(dir / "taken.csv" / "inside");
    TableComponent table(TableRows{{"a"}});
    // Finding the prefix at position 0 is a test for "starts with". The rest of the sentence is
    // the system's text and is left open.
    EXPECT_EQ(error_of<TableFileError>([&] { export_table_file(table, path("taken.csv")); })
                  .rfind("The table file could not be written: ", 0),
              0u);
    EXPECT_TRUE(fs::exists(dir / "taken.csv" / "inside"));
    // A workbook cell longer than Excel allows.
    put("long.xlsx", "old");
    // 40,000 characters exceed the 32,767 a cell may hold. This failure arises while the workbook
    // is being made, and the old file must survive it just as it survives a failed write.
    TableComponent long_cell(TableRows{{std::string(40'000, 'x')}});
    const std::string refused = error_of<TableFileError>([&] { export_table_file(long_cell, path("long.xlsx")); });
    EXPECT_EQ(refused.rfind("The table file could not be written: ", 0), 0u) << refused;
    EXPECT_EQ(testing::read_file(dir / "long.xlsx"), "old");
    // Three different failures have happened by now, and a temporary file left by one of them
    // would appear here as a further name.
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"long.xlsx", "marks.csv", "taken.csv"}));
}

TEST_F(TableFiles, NewFilesGetAPlainCreatesMode) {
    // The mask belongs to the whole process, so it is fixed for a known result and put back before
    // the assertions, which may leave the test early. A plain create asks for 0666, and 0666
    // without 022 is 0644. The existing file goes from 0600 to 0644: replacing does not carry the
    // old mode over.
    const mode_t mask = ::umask(022);
    put("old.csv", "old");
    ::chmod(path("old.csv").c_str(), 0600);
    TableComponent table(TableRows{{"a"}});
    export_table_file(table, path("new.xlsx"));
    export_table_file(table, path("old.csv"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path("new.xlsx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(path("old.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(import_table_file(path("old.csv")), (TableRows{{"a"}}));
}

TEST_F(TableFiles, AFileLargerThanTheCapIsRefusedBeforeItIsRead) {
    for (const char* name : {"big.csv", "big.xlsx"}) {
        std::ofstream(dir / name, std::ios::binary) << "a";
        // Growing the file this way fills it with zero bytes, so one byte past the cap is reached
        // without building the content in memory.
        fs::resize_file(dir / name, MAX_TABLE_FILE_BYTES + 1);
        EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path(name)); }),
                  "The selected table file is too large to import: it is larger than 50 MB.");
    }
    // At the cap the file is read: this one is no workbook.
    fs::resize_file(dir / "big.xlsx", MAX_TABLE_FILE_BYTES);
    // The content is still an "a" and zeros, so it fails as a workbook. Getting that error instead
    // of the one about size shows that the cap itself is allowed.
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(path("big.xlsx")); }),
              "The workbook could not be read: the file is not a valid .xlsx or .xlsm workbook.");
}

TEST_F(TableFiles, CsvBeyondTheTableCapsIsRefusedWhileReading) {
    std::string rows_ok;
    for (int i = 0; i < 100'000; ++i) rows_ok += "x\n";
    EXPECT_EQ(import_table_file(put("rows_ok.csv", rows_ok)).size(), 100'000u);
    // A thousand commas separate 1,001 cells, one too many. Dropping one comma gives exactly 1,000
    // cells, the widest row allowed.
    const std::string wide(1000, ',');
    std::string cells = wide.substr(1) + "\n";
    // The blank lines hold one empty cell each, but padding would widen them to 1,000. With the
    // first row that is 2,001 rows of 1,000, or 2,001,000 cells, so the cap has to count the
    // padded rectangle.
    for (int i = 0; i < 2000; ++i) cells += "\n";
    struct Case {
        std::string name, text, passed;
    };
    // The 100,001 rows are all blank and would be dropped at the end of a finished import. They
    // are refused all the same, because rows are counted as they are read.
    for (const Case& c : std::vector<Case>{{"rows.csv", std::string(100'001, '\n'), "100,000 rows"},
                                           {"columns.csv", wide, "1,000 columns"},
                                           {"cells.csv", cells, "2,000,000 cells"}}) {
        EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(put(c.name, c.text)); }),
                  too_large(c.passed))
            << c.name;
    }
    // The "x" keeps the row from being blank; a row of empty cells would be dropped and there
    // would be no first row to index.
    EXPECT_EQ(import_table_file(put("columns_ok.csv", wide.substr(1) + "x"))[0].size(), 1000u);
}

TEST_F(TableFiles, WorkbookBeyondTheCapsIsRefused) {
    testing::FixtureWorkbook book;
    book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false}};
    const std::string good = testing::fixture_package(book);
    // A tiny package whose directory declares an entry of 300 MB.
    std::string declared = good;
    // The first match is the first entry's record in the central directory. Its unpacked size sits
    // at offset 24 as four little-endian bytes: 300 MB is 0x12C00000, written as 00 00 C0 12. The
    // data stays small, so the refusal must rest on the declared size.
    const std::size_t entry = declared.find("PK\x01\x02");
    const std::uint32_t size = 300u * 1024 * 1024;
    for (int i = 0; i < 4; ++i) declared[entry + 24 + i] = static_cast<char>(size >> (8 * i));
    // One whose end record says zip64.
    std::string zip64 = good;
    // Searched from the back because this record closes the package. The count of entries at
    // offset 10 set to 0xFFFF is the zip format's sign that the real number is in a zip64 record.
    const std::size_t end = zip64.rfind("PK\x05\x06");
    zip64[end + 10] = zip64[end + 11] = static_cast<char>(0xFF);
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"declared.xlsx", declared}, {"zip64.xlsm", zip64}}) {
        EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(put(name, bytes)); }),
                  "The selected workbook is too large to import: its contents unpack to more than "
                  "256 MB.")
            << name;
    }
    // Column 1001, row 100,001, and 1,000 columns by 2,001 rows.
    struct Case {
        std::string row, cell, passed;
    };
    // In letters, ALM is 1×676 + 12×26 + 13 = 1001 and ALL is 1000. Each sheet stores a single
    // cell, so the caps apply to the rectangle from A1 to that cell: ALL2001 is within both single
    // limits but spans 2,001,000 cells.
    for (const Case& c : std::vector<Case>{{"1", "ALM1", "1,000 columns"},
                                           {"100001", "A100001", "100,000 rows"},
                                           {"2001", "ALL2001", "2,000,000 cells"}}) {
        testing::FixtureWorkbook large;
        large.sheets = {{"S", "<row r=\"" + c.row + "\"><c r=\"" + c.cell + "\"><v>1</v></c></row>", false}};
        EXPECT_EQ(error_of<TableFileError>(
                      [&] { import_table_file(put("large.xlsx", testing::fixture_package(large))); }),
                  too_large(c.passed))
            << c.cell;
    }
}

TEST_F(TableFiles, AWorkbookThatCannotBeReadSaysSo) {
    // The opening bytes are those of a zip, so the file is not taken for text or another format;
    // it fails later, when no directory of entries is found.
    EXPECT_EQ(error_of<TableFileError>([&] { import_table_file(put("damaged.xlsx", "PK\x03\x04 and no more")); }),
              "The workbook could not be read: the file is not a valid .xlsx or .xlsm workbook.");
}

// python3's reading, with the import's own trailing blank rows dropped and rows padded.
const char* const PYTHON_TRIM =
    "def trimmed(rows):\n"
    "    rows = [list(r) for r in rows]\n"
    "    while rows and all(not c.strip() for c in rows[-1]):\n"
    "        rows.pop()\n"
    "    width = max((len(r) for r in rows), default=0)\n"
    "    return [r + [''] * (width - len(r)) for r in rows]\n";

// All rows are three wide, so no padding blurs the comparisons. The blank row in the middle must
// survive an import, while the one at the end is written out but dropped on reading.
const TableRows AWKWARD = {{"Name", "Note", ""},
                           {"Ann", "says \"hi\", then\nleaves", " spaced "},
                           {"", "", ""},
                           {"\xC3\xA9t\xC3\xA9", "a\rb", "17"},
                           {"", "", ""}};

TEST_F(TableFiles, PythonsCsvReadsOurFilesAndWeReadItsFiles) {
    TableComponent table(AWKWARD);
    export_table_file(table, path("ours.csv"));
    // newline='' stops Python from translating line ends, which would alter the lone CR inside a
    // cell. Nothing is trimmed here, so the final blank row is expected too.
    const auto theirs = testing::run_python(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    print(json.dumps(list(csv.reader(f))))\n",
        {path("ours.csv")});
    EXPECT_EQ(testing::rows_of(theirs), AWKWARD);

    // The rows reach Python through a JSON file, so quotes, line ends and accents do not depend on
    // how the command line passes them.
    Fields rows = Fields::array();
    for (const auto& row : AWKWARD) rows.push_back(row);
    put("rows.json", json::dump_utf8(rows));
    const auto written = testing::run_python(
        std::string(PYTHON_TRIM) +
            "import csv, json, sys\n"
            "rows = json.load(open(sys.argv[1], encoding='utf-8'))\n"
            "for name, encoding in (('marked.csv', 'utf-8-sig'), ('plain.csv', 'utf-8')):\n"
            "    with open(sys.argv[2] + '/' + name, 'w', newline='', encoding=encoding) as f:\n"
            "        csv.writer(f).writerows(rows)\n"
            "print(json.dumps(trimmed(rows)))\n",
        {path("rows.json"), dir.string()});
    EXPECT_EQ(import_table_file(path("marked.csv")), testing::rows_of(written));
    EXPECT_EQ(import_table_file(path("plain.csv")), testing::rows_of(written));
    EXPECT_EQ(testing::read_file(dir / "marked.csv"), testing::read_file(dir / "ours.csv"))
        << "our file is python3's byte for byte";
}

TEST_F(TableFiles, OpenpyxlReadsOurWorkbooksAndWeReadItsWorkbooks) {
    TableComponent table(AWKWARD);
    export_table_file(table, path("ours.xlsx"));
    const auto theirs = testing::run_python(
        std::string(PYTHON_TRIM) +
            "import json, sys, openpyxl\n"
            "book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
            "rows = [['' if v is None else v for v in row]\n"
            "        for row in book.active.iter_rows(values_only=True)]\n"
            "print(json.dumps([book.sheetnames] + trimmed(rows)))\n",
        {path("ours.xlsx")});
    // The writer escapes a CR as _x000D_: our reader gives the CR back, openpyxl the escape.
    TableRows ours = import_table_file(path("ours.xlsx"));
    // The last row is left out because it is blank and the import drops it.
    EXPECT_EQ(ours, (TableRows(AWKWARD.begin(), AWKWARD.end() - 1)));
    TableRows expected = ours;
    // Set before the sheet name is inserted at the front: the cell with the CR is in row 3 now and
    // would be in row 4 afterwards. The inserted row matches the sheet names that the script
    // prints ahead of the cells.
    expected[3][1] = "a_x000D_b";
    expected.insert(expected.begin(), {"Table"});
    EXPECT_EQ(testing::rows_of(theirs), expected);

    // openpyxl writes the workbook and reads it back, and str() of each value is the text our
    // import must give, so True has to arrive as "True". Row 1, row 4 and column A hold nothing,
    // which checks that gaps are placed as openpyxl places them.
    const auto written = testing::run_python(
        std::string(PYTHON_TRIM) +
            "import datetime, json, sys, openpyxl\n"
            "book = openpyxl.Workbook()\n"
            "sheet = book.active\n"
            "sheet['B2'] = 'text'\n"
            "sheet['C2'] = 5\n"
            "sheet['D2'] = 2.5\n"
            "sheet['E2'] = True\n"
            "sheet['B3'] = datetime.datetime(2026, 3, 5)\n"
            "sheet['C3'] = datetime.date(2026, 3, 6)\n"
            "sheet['D3'] = 1e20\n"
            "sheet['E3'] = ' two  words '\n"
            "sheet['B5'] = 'after a gap'\n"
            "book.save(sys.argv[1])\n"
            "again = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
            "rows = [['' if v is None else str(v) for v in row]\n"
            "        for row in again.active.iter_rows(values_only=True)]\n"
            "print(json.dumps(trimmed(rows)))\n",
        {path("theirs.xlsx")});
    EXPECT_EQ(import_table_file(path("theirs.xlsx")), testing::rows_of(written));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// `name` is exported as the first cell of the row and also labels a failure. `text` is a
// std::string because one case contains a NUL.
struct AwkwardText {
    const char* name;
    std::string text;
    std::string openpyxl;  // what openpyxl reads of our export: it decodes no escape but _x005F_
};

// Text that looks like an escape must be escaped itself, or "_x0041_" would come back as "A". It
// can also arise on writing: "_x0041" before a CR becomes "_x0041_x000D_", whose start reads as an
// escape. In the last case the 32,767 characters are counted before escaping; the written form has
// 32,766 + 7 = 32,773.
const AwkwardText AWKWARD_TEXTS[] = {
    {"CR LF", "1 rue de Rivoli\r\nParis", "1 rue de Rivoli_x000D_\nParis"},
    {"lone CR", "a\rb", "a_x000D_b"},
    {"literal escape", "_x0041_", "_x0041_"},
    {"kept escape", "_x005F_x0041_", "_x0041_"},
    {"escapes overlapping", "_x0041_x0042_", "_x0041_x0042_"},
    {"escape closed by a control", "_x0041\r", "_x0041_x000D_"},
    {"escape closed by U+FFFE", "_x0041\xEF\xBF\xBE", "_x0041_xFFFE_"},
    {"U+FFFE", "a\xEF\xBF\xBE", "a_xFFFE_"},
    {"U+FFFF", "\xEF\xBF\xBF", "_xFFFF_"},
    {"U+0001", std::string("\x01", 1), "_x0001_"},
    {"NUL", std::string("a\0b", 3), "a_x0000_b"},
    {"tab", "a\tb", "a\tb"},
    {"emoji", "\xF0\x9F\x98\x80 \xE2\x9C\x93", "\xF0\x9F\x98\x80 \xE2\x9C\x93"},
    {"32,767 characters", std::string(32766, 'x') + "\r", std::string(32766, 'x') + "_x000D_"},
};

TEST_F(TableFiles, AwkwardTextsReadBackWhole) {
    TableRows rows;
    for (const AwkwardText& t : AWKWARD_TEXTS) rows.push_back({t.name, t.text});
    export_table_file(TableComponent(rows), path("awkward.xlsx"));
    const TableRows ours = import_table_file(path("awkward.xlsx"));
    // Stops the test on a different number of rows, since the loop below indexes both lists with
    // the same counter.
    ASSERT_EQ(ours.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ours[i], rows[i]) << rows[i][0];
    }
    // An empty cell comes from openpyxl as None, which is turned into an empty string so that the
    // JSON holds nothing but strings.
    const auto theirs = testing::run_python(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
        "print(json.dumps([[c or '' for c in r] for r in book.active.iter_rows(values_only=True)]))\n",
        {path("awkward.xlsx")});
    const TableRows read = testing::rows_of(theirs);
    ASSERT_EQ(read.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(read[i], (std::vector<std::string>{AWKWARD_TEXTS[i].name, AWKWARD_TEXTS[i].openpyxl}))
            << rows[i][0];
    }
}

}  // namespace
}  // namespace lumora
