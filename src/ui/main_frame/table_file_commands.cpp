// A table's cells to and from a CSV file or a workbook chosen by the teacher. The table-file
// service reads and writes; these commands own the dialogs, the export's file-name rule, the
// change to the lesson and what the teacher is told.
#include "ui/main_frame/main_frame.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <wx/filedlg.h>

#include "platform/file_io.h"
#include "services/tables/table_files.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

const char* const IMPORT_FILTERS =
    "Table files (*.csv;*.xlsx;*.xlsm)|*.csv;*.xlsx;*.xlsm|CSV (*.csv)|*.csv|"
    "Excel (*.xlsx;*.xlsm)|*.xlsx;*.xlsm";
const char* const EXPORT_FILTERS = "Excel workbook (*.xlsx)|*.xlsx|CSV (*.csv)|*.csv";

std::string file_name(const std::string& path) {
    return file_io::path_text(file_io::path_from_text(path).filename());
}

// A name has a suffix when its file name holds a dot that is neither its first nor its last
// character.
bool has_suffix(const std::string& path) {
    const std::string name = file_name(path);
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == '.') {
            return true;
        }
    }
    return false;
}

bool something_at(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file_io::path_from_text(path), ec));
}

}  // namespace

void MainFrame::on_import_table_file(const std::shared_ptr<TableComponent>& table) {
    const auto chosen = prompter().choose_file(this, "Import table", "", "", IMPORT_FILTERS,
                                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!chosen) {
        return;
    }
    TableRows rows;
    try {
        rows = import_table_file(chosen->path.utf8_string());
    } catch (const std::exception& error) {
        prompter().message(this, wxString::FromUTF8(std::string("Could not import table: ") + error.what()),
                           "Table import", wxOK | wxICON_ERROR);
        return;
    }
    if (rows.empty()) {
        announce("The selected table file was empty.");
        return;
    }
    table->rows = std::move(rows);
    table->normalise();
    finish_command(board_change()
                       .say("Imported table with " + std::to_string(table->row_count()) +
                            " rows and " + std::to_string(table->column_count()) + " columns.")
                       .keep_selection()
                       .warn());
}

void MainFrame::on_export_table_file(const std::shared_ptr<TableComponent>& table) {
    const auto chosen = prompter().choose_file(this, "Export table", "", "", EXPORT_FILTERS,
                                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!chosen) {
        return;
    }
    std::string path = chosen->path.utf8_string();
    if (!has_suffix(path)) {
        path += chosen->filter_index == 0 ? ".xlsx" : ".csv";
        // The dialog asked about the name as typed; the name with the suffix may be another
        // file, which must not be replaced unasked.
        if (something_at(path) &&
            prompter().message(this, wxString::FromUTF8(file_name(path) + " already exists. Replace it?"),
                               "Export table", wxYES_NO | wxICON_WARNING) != wxYES) {
            return;
        }
    }
    try {
        export_table_file(*table, path);
    } catch (const std::exception& error) {
        prompter().message(this, wxString::FromUTF8(std::string("Could not export table: ") + error.what()),
                           "Table export", wxOK | wxICON_ERROR);
        return;
    }
    announce("Table exported to " + file_name(path) + ".");
}

}  // namespace lumora
