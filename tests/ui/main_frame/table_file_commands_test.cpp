/*
 * Runs a table's import and export menu entries through the main frame, with scripted answers
 * standing in for the file dialogs and message boxes. Each test puts a table on the board with
 * add_table, queues its answers on prompter, runs the entry with choose_in_menu, and then checks
 * what was asked, what was spoken and what became of the table or the files. Answers have to be
 * queued before the entry is chosen, because the dialogs open while that call runs. The
 * prompter->asked and spoken lists grow during a test, so tests that loop over cases clear the
 * first, and tests that expect silence compare the size of the second before and after.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>

#include "components/visit.h"
#include "services/storage/persistence.h"
#include "services/tables/table_files.h"
#include "services/tables/workbook_fixture.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using TableFileCommandsTest = MainFrameTest;

// In the wxWidgets wildcard format, descriptions and patterns alternate, separated by bars, so
// this string is three filters. The import test compares it whole, so order and wording both
// count.
const char* const IMPORT_FILTERS =
    "Table files (*.csv;*.xlsx;*.xlsm)|*.csv;*.xlsx;*.xlsm|CSV (*.csv)|*.csv|"
    "Excel (*.xlsx;*.xlsm)|*.xlsx;*.xlsm";
// The order gives the filter numbers their meaning: the second argument of answer_file is 0 for
// the workbook filter and 1 for the CSV filter.
const char* const EXPORT_FILTERS = "Excel workbook (*.xlsx)|*.xlsx|CSV (*.csv)|*.csv";

// A table on the board, selected, with the lesson clean and nothing to undo.
std::shared_ptr<TableComponent> add_table(MainFrame& f, TableRows rows = {{"Name", "Mark"},
                                                                         {"Ada", "9"}}) {
    auto table = std::make_shared<TableComponent>(
        std::move(rows), Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.5}, {"height", 0.6}});
    // The question goes on the board ahead of the table, so the table is at index 1. The import
    // tests rely on that index in component_list, in board->components and in the reloaded lesson.
    f.board->add(std::make_shared<QuestionComponent>(
        Fields{{"x", 0.6}, {"y", 0.05}, {"width", 0.3}, {"height", 0.2}}));
    f.board->add(table);
    // The undo history and the saved state take their baseline only now, with both components in
    // place. Taken earlier, the lesson would already differ from its baseline before a test had
    // done anything.
    f.history->reset(*f.lesson);
    f.document_state = std::make_unique<DocumentState>(*f.lesson);
    f.refresh_components();
    return table;
}

// Each call asks for a temporary directory and returns the full path. The suffix in the name
// matters, because the import chooses or refuses a format by it.
std::string write_file(const char* name, const std::string& bytes) {
    const fs::path path = make_temp_dir("import") / name;
    // Binary mode keeps line ends and invalid bytes exactly as the test wrote them. The stream is
    // a temporary, so the file is flushed and closed at the end of this statement, before the
    // import opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// An .xlsx file is a ZIP archive and starts with the letters PK, so this judges the content and
// not the name. It tells the two formats apart only while no exported CSV text starts with those
// letters.
bool is_workbook(const fs::path& path) { return read_file(path).starts_with("PK"); }

// ---- Import -------------------------------------------------------------------------------

TEST_F(TableFileCommandsTest, ARaggedFileFillsTheTableAsARectangleAndCanBeUndone) {
    auto& f = make_frame();
    auto table = add_table(f);
    // A copy is needed because the import changes this same table object in place.
    const TableRows before = table->rows;
    // The lines have 2, 4 and 3 cells. The widest sets the width, so the first row gains two empty
    // cells and the last row gains one.
    prompter->answer_file(wxString::FromUTF8(write_file("marks.csv", "a,b\nc,d,e,f\ng,h,i\n")));
    choose_in_menu(f, table, {"Import table from CSV or Excel"});

    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Import table");
    EXPECT_EQ(prompter->asked[0].wildcard, IMPORT_FILTERS);
    EXPECT_EQ(prompter->asked[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(table->rows, (TableRows{{"a", "b", "", ""}, {"c", "d", "e", "f"}, {"g", "h", "i", ""}}));
    EXPECT_EQ(spoken->back(), "Imported table with 3 rows and 4 columns.");
    EXPECT_EQ(f.component_list->GetString(1), "Table: 3 rows by 4 columns");
    // The selection has to survive the rebuilt list text: the table at index 1 stays selected and
    // the question at 0 does not become selected.
    EXPECT_TRUE(f.component_list->IsSelected(1));
    EXPECT_FALSE(f.component_list->IsSelected(0));
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson));

    // Undo goes in as the menu event, so the frame's own command handling is tested and not just
    // the history object.
    wxCommandEvent event(wxEVT_MENU, wxID_UNDO);
    f.ProcessWindowEvent(event);
    // The table is fetched from the board again, since the pointer held from before the undo need
    // not be the object the board now holds.
    const auto* restored = dynamic_cast<const TableComponent*>(f.board->components[1].get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->rows, before);
}

TEST_F(TableFileCommandsTest, ImportKeepsTheHeadingRowsAndHighlights) {
    auto& f = make_frame();
    auto table = add_table(f, {{"h1"}, {"h2"}, {"x"}, {"y"}});
    table->heading_rows = 2;
    table->highlighted_rows = {3};
    table->highlighted_columns = {0};
    // This cell lies outside the table both before the import (4 rows, 1 column) and after it (1
    // row, 1 column). Together with two heading rows over a single imported row, it shows that the
    // import replaces the cells and does not trim the other settings to the new size.
    table->highlighted_cells = {{5, 5}};
    prompter->answer_file(wxString::FromUTF8(write_file("one.csv", "only\n")));
    choose_in_menu(f, table, {"Import table from CSV or Excel"});
    EXPECT_EQ(table->rows, (TableRows{{"only"}}));
    EXPECT_EQ(table->heading_rows, 2);
    EXPECT_EQ(table->highlighted_rows, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(table->highlighted_columns, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(table->highlighted_cells, (std::vector<CellPosition>{{5, 5}}));
}

TEST_F(TableFileCommandsTest, AnEmptyResultIsAnnouncedAndChangesNothing) {
    auto& f = make_frame();
    auto table = add_table(f);
    const TableRows before = table->rows;
    // Two blank lines and a row of two cells holding only spaces: cells that are merely blank
    // still count as an empty file. This outcome is spoken, so no answer for a message box is
    // queued.
    prompter->answer_file(wxString::FromUTF8(write_file("blank.csv", "\n\n , \n")));
    choose_in_menu(f, table, {"Import table from CSV or Excel"});
    EXPECT_EQ(spoken->back(), "The selected table file was empty.");
    EXPECT_EQ(table->rows, before);
    EXPECT_FALSE(f.history->can_undo());
}

// One file that the import must refuse. The name only labels the case in test output, while the
// file name supplies the suffix that the import goes by.
struct ImportFailure {
    const char* name;
    const char* file;
    std::string bytes;
    std::string message;  // empty: any text after the lead-in
};

TEST_F(TableFileCommandsTest, ReadingFailuresAreShownInTheImportBoxAndNothingIsSaid) {
    auto& f = make_frame();
    auto table = add_table(f);
    const TableRows before = table->rows;
    const ImportFailure cases[] = {
        {"other suffix", "notes.txt", "a,b\n",
         "Supported table files are CSV and Excel .xlsx/.xlsm files."},
        {"not UTF-8", "bad.csv", "a,b\n\xff\n", ""},
        {"not a workbook", "bad.xlsx", "plain text", ""},
    };
    for (const ImportFailure& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->asked.clear();
        // Speech from earlier steps stays in the list, so silence is shown by an unchanged count
        // and not by an empty list.
        const std::size_t said = spoken->size();
        prompter->answer_file(wxString::FromUTF8(write_file(c.file, c.bytes)));
        // The second answer is for the error box, which opens inside the same choose_in_menu call
        // as the file dialog.
        prompter->answer_message(wxOK);
        choose_in_menu(f, table, {"Import table from CSV or Excel"});
        // This has to stop the test on failure, because the lines below read the second entry.
        ASSERT_EQ(prompter->asked.size(), 2u);
        const std::string text = prompter->asked[1].text.utf8_string();
        // Where no exact message is given, the lead-in must still be followed by some reason,
        // hence the length check.
        if (c.message.empty()) {
            EXPECT_TRUE(text.starts_with("Could not import table: ")) << text;
            EXPECT_GT(text.size(), std::string("Could not import table: ").size());
        } else {
            EXPECT_EQ(text, "Could not import table: " + c.message);
        }
        EXPECT_EQ(prompter->asked[1].caption, "Table import");
        EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
        EXPECT_EQ(spoken->size(), said);
        EXPECT_EQ(table->rows, before);
        EXPECT_FALSE(f.history->can_undo());
    }
}

// Workbooks whose cells the lesson could not hold (text that is not UTF-8, which no save could
// write, and texts longer than a cell may be) are refused by the cell; the table keeps its
// cells and the lesson saves as before.
TEST_F(TableFileCommandsTest, AWorkbookCellTheLessonCannotHoldIsRefusedAndTheLessonStillSaves) {
    auto& f = make_frame();
    auto table = add_table(f);
    const TableRows before = table->rows;
    // Builds a workbook package with a single sheet called Marks, from raw cell XML and raw
    // shared-string XML. Being raw, it can carry text that a proper writer would not produce.
    const auto marks = [](const std::string& cells, const std::string& shared) {
        FixtureWorkbook book;
        book.shared_strings = shared;
        book.sheets = {{"Marks", cells, false}};
        return fixture_package(book);
    };
    const std::string lead = "Could not import table: The workbook could not be read: cell ";
    // A cell of type "s" holds an index into the shared strings. In the first case A1 points to 0,
    // the valid "Name", and B1 to 1, whose byte FC cannot occur in UTF-8, so the message must name
    // B1. In the second, C2 points to a text of 40,000 characters, above the limit of 32,767.
    const std::pair<std::string, std::string> cases[] = {
        {marks("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
               "<si><t>Name</t></si><si><t>Z\xFCrich</t></si>"),
         lead + "B1 on the sheet \"Marks\" is not valid UTF-8 text."},
        {marks("<row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c></row>",
               "<si><t>" + std::string(40'000, 'x') + "</t></si>"),
         lead + "C2 on the sheet \"Marks\" holds more than 32,767 characters."},
    };
    const fs::path saved = make_temp_dir("saved") / "lesson.json";
    // With the path set, save_current_lesson writes to the file that the loop loads again below.
    f.current_path = saved.string();
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        prompter->asked.clear();
        const std::size_t said = spoken->size();
        prompter->answer_file(wxString::FromUTF8(write_file("marks.xlsx", bytes)));
        prompter->answer_message(wxOK);
        choose_in_menu(f, table, {"Import table from CSV or Excel"});
        ASSERT_EQ(prompter->asked.size(), 2u);
        EXPECT_EQ(prompter->asked[1].text.utf8_string(), message);
        EXPECT_EQ(prompter->asked[1].caption, "Table import");
        EXPECT_EQ(spoken->size(), said);
        EXPECT_EQ(table->rows, before);
        EXPECT_FALSE(f.history->can_undo());
        // Saving and reloading after each refusal shows that none of the refused text reached the
        // lesson, which comparing the table in memory would not prove for the file.
        ASSERT_TRUE(f.save_current_lesson());
        const auto reopened = as_kind<TableComponent>(load_lesson(saved.string())->boards[0]->components[1]);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->rows, before);
    }
}

TEST_F(TableFileCommandsTest, ACancelledImportDialogIsSilent) {
    auto& f = make_frame();
    auto table = add_table(f);
    const std::size_t said = spoken->size();
    prompter->cancel_file();
    choose_in_menu(f, table, {"Import table from CSV or Excel"});
    EXPECT_EQ(spoken->size(), said);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(TableFileCommandsTest, RowsThatNoLongerFitAreWarnedAfterTheImportSentence) {
    auto& f = make_frame();
    auto table = add_table(f);
    std::string many;
    // Sixty rows are meant to be too many for the box that add_table gives the table, which is
    // what brings the warning.
    for (int i = 0; i < 60; ++i) {
        many += "row " + std::to_string(i) + ",x\n";
    }
    prompter->answer_file(wxString::FromUTF8(write_file("many.csv", many)));
    choose_in_menu(f, table, {"Import table from CSV or Excel"});
    // The size is unsigned, so without this check the index below would wrap round when fewer than
    // two sentences were spoken.
    ASSERT_GE(spoken->size(), 2u);
    EXPECT_EQ((*spoken)[spoken->size() - 2], "Imported table with 60 rows and 2 columns.");
    EXPECT_TRUE(spoken->back().starts_with("Warning: ")) << spoken->back();
}

// ---- Export -------------------------------------------------------------------------------

struct ExportCase {
    // The name as typed in the dialog; the written field is the name the file must end up with,
    // and the one that is spoken.
    const char* chosen;
    int filter;
    const char* written;
    bool workbook;
};

TEST_F(TableFileCommandsTest, TheChosenNameAndFilterDecideTheFile) {
    auto& f = make_frame();
    auto table = add_table(f);
    // A known suffix in the name beats the filter: "marks.xlsx" with filter 1 is still a workbook.
    // It is matched without regard to case, and "Marks.CSV" keeps its spelling. Otherwise the
    // filter's suffix is appended, so "marks." becomes "marks..csv", and the leading dot of
    // ".hidden" does not count as the start of a suffix.
    const ExportCase cases[] = {
        {"marks", 0, "marks.xlsx", true},
        {"marks", 1, "marks.csv", false},
        {"marks.xlsx", 1, "marks.xlsx", true},
        {"Marks.CSV", 0, "Marks.CSV", false},
        {"marks.", 1, "marks..csv", false},
        {".hidden", 0, ".hidden.xlsx", true},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " filter " + std::to_string(c.filter));
        prompter->asked.clear();
        // A new folder for each case lets the count at the end of the loop show that exactly one
        // file was made.
        const fs::path folder = make_temp_dir("export");
        prompter->answer_file(wxString::FromUTF8((folder / c.chosen).string()), c.filter);
        choose_in_menu(f, table, {"Export table to CSV or Excel"});
        ASSERT_EQ(prompter->asked.size(), 1u);
        EXPECT_EQ(prompter->asked[0].text, "Export table");
        EXPECT_EQ(prompter->asked[0].wildcard, EXPORT_FILTERS);
        EXPECT_EQ(prompter->asked[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        EXPECT_EQ(spoken->back(), std::string("Table exported to ") + c.written + ".");
        const fs::path written = folder / c.written;
        ASSERT_TRUE(fs::is_regular_file(written));
        EXPECT_EQ(is_workbook(written), c.workbook);
        EXPECT_EQ(import_table_file(written.string()), table->rows);
        // One entry means that no temporary file and no second file under the typed name is left
        // behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

TEST_F(TableFileCommandsTest, AnotherSuffixIsRefusedAndNothingIsWritten) {
    auto& f = make_frame();
    auto table = add_table(f);
    // The suffix .xlsm can be imported but not exported. Filter 1 does not rescue either name, as
    // a foreign suffix is refused and not extended.
    for (const char* name : {"marks.txt", "marks.xlsm"}) {
        SCOPED_TRACE(name);
        prompter->asked.clear();
        const std::size_t said = spoken->size();
        const fs::path folder = make_temp_dir("export");
        prompter->answer_file(wxString::FromUTF8((folder / name).string()), 1);
        prompter->answer_message(wxOK);
        choose_in_menu(f, table, {"Export table to CSV or Excel"});
        ASSERT_EQ(prompter->asked.size(), 2u);
        EXPECT_EQ(prompter->asked[1].text,
                  "Could not export table: Export filename must end in .csv or .xlsx.");
        EXPECT_EQ(prompter->asked[1].caption, "Table export");
        EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
        EXPECT_EQ(spoken->size(), said);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST_F(TableFileCommandsTest, AnAppendedSuffixOntoAnExistingFileIsAskedAboutAgain) {
    auto& f = make_frame();
    auto table = add_table(f);
    const fs::path folder = make_temp_dir("export");
    const fs::path existing = folder / "marks.csv";
    std::ofstream(existing) << "old";

    const std::size_t said = spoken->size();
    // The dialog saw only "marks", so its own overwrite prompt could not cover marks.csv, the name
    // formed afterwards. The command has to ask for itself.
    prompter->answer_file(wxString::FromUTF8((folder / "marks").string()), 1);
    prompter->answer_message(wxNO);
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].text, "marks.csv already exists. Replace it?");
    EXPECT_EQ(prompter->asked[1].caption, "Export table");
    // Only the buttons are checked, by mask, so other flags in the style are left open.
    EXPECT_TRUE(prompter->asked[1].style & wxYES_NO);
    EXPECT_EQ(spoken->size(), said);
    EXPECT_EQ(read_file(existing), "old");

    prompter->answer_file(wxString::FromUTF8((folder / "marks").string()), 1);
    prompter->answer_message(wxYES);
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    EXPECT_EQ(spoken->back(), "Table exported to marks.csv.");
    EXPECT_EQ(import_table_file(existing.string()), table->rows);

    // A name that already had its suffix was asked about by the dialog itself.
    prompter->asked.clear();
    prompter->answer_file(wxString::FromUTF8(existing.string()), 1);
    // No message answer is queued, and the single entry in asked shows that the user is not asked
    // twice about one file.
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    EXPECT_EQ(prompter->asked.size(), 1u);
}

TEST_F(TableFileCommandsTest, ExportingARaggedTableLeavesItRaggedAndTheLessonClean) {
    auto& f = make_frame();
    auto table = add_table(f, {{"a", "b", "c"}, {"d"}});
    const fs::path path = make_temp_dir("export") / "ragged.csv";
    prompter->answer_file(wxString::FromUTF8(path.string()), 1);
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    EXPECT_EQ(table->rows, (TableRows{{"a", "b", "c"}, {"d"}}));
    // The padding needed for a rectangular file must not be written back to the table, or the
    // export would make the lesson dirty.
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_FALSE(f.history->can_undo());
    // The file starts with the UTF-8 byte order mark, uses CRLF line ends, and fills the short row
    // to three cells as "d,,". The literal is split because a hex escape takes in every hex digit
    // that follows, and the "a" would become part of the last byte.
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBF" "a,b,c\r\nd,,\r\n");
}

TEST_F(TableFileCommandsTest, AFailedWriteIsShownInTheExportBox) {
    auto& f = make_frame();
    auto table = add_table(f);
    const fs::path folder = make_temp_dir("export");
    // A regular file stands where the export path needs a folder, so nothing can be created
    // beneath it and the write must fail.
    std::ofstream(folder / "file") << "x";
    prompter->answer_file(wxString::FromUTF8((folder / "file" / "marks.csv").string()), 1);
    prompter->answer_message(wxOK);
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[1].text.StartsWith("Could not export table: "));
    EXPECT_EQ(prompter->asked[1].caption, "Table export");
}

TEST_F(TableFileCommandsTest, ACancelledExportDialogWritesNothing) {
    auto& f = make_frame();
    auto table = add_table(f);
    const std::size_t said = spoken->size();
    prompter->cancel_file();
    choose_in_menu(f, table, {"Export table to CSV or Excel"});
    EXPECT_EQ(spoken->size(), said);
}

}  // namespace
}  // namespace lumora::testing
