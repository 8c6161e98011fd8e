// Commands that store or replace the whole open lesson.
#include "ui/main_frame/main_frame.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include <wx/filedlg.h>

#include "platform/file_io.h"
#include "services/storage/app_logging.h"
#include "services/storage/autosave.h"
#include "services/storage/persistence.h"
#include "ui/main_frame/answering_job.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

const char* const LESSON_FILTER = "Lumora Lesson (*.json)|*.json";

// Runs once the lesson is safe (installed or written): a copy that cannot be removed only
// means one needless recovery question next time, so the command still finishes. A copy the
// autosave is still writing is given up first, so that it never brings the file back.
void remove_recovery_copy(RecoveryWriter& writer, const std::string& path) {
    writer.abandon();
    const Logger& log = get_logger("main_frame");
    try {
        delete_recovery(path);
    } catch (const std::system_error& error) {
        log.error("Could not remove the recovery copy " + path + ": " + error.code().message());
    } catch (const std::exception& error) {
        log.error("Could not remove the recovery copy " + path + ": " + error.what());
    }
}

}  // namespace

void MainFrame::install_lesson(LessonPtr replacement, bool focus) {
    // An undone change of a timer is a change by hand too.
    retime_timers([&] {
        lesson = std::move(replacement);
        board = lesson->current_board_ptr();
    });
    preview->set_board(board);
    if (presentation) {
        presentation->canvas->set_board(board);
    }
    if (presenter_console) {
        presenter_console->update_lesson(*lesson);
    }
    refresh_boards();
    refresh_components(false, focus);
}

void MainFrame::start_history(const Lesson& replacement) {
    // The tracker's clean state is a snapshot of the history's: it goes first too, so the new
    // snapshot is built in the old one's memory.
    document_state.reset();
    try {
        history->reset(replacement);
    } catch (...) {
        document_state = std::make_unique<DocumentState>(*history);
        throw;
    }
    document_state = std::make_unique<DocumentState>(*history);
}

bool MainFrame::confirm_replace_dirty(const std::string& message) {
    keep_console_notes();
    if (!document_state->is_dirty(*lesson)) {
        return true;
    }
    return prompter().message(this, wxString::FromUTF8(message), "Unsaved lesson",
                              wxYES_NO | wxICON_WARNING) == wxYES;
}

void MainFrame::on_new_lesson() {
    if (!confirm_replace_dirty(
            "Creating a new lesson will replace the current unsaved lesson. Continue?")) {
        return;
    }
    LessonPtr fresh = std::make_shared<Lesson>();
    current_path.reset();
    seen_file.reset();
    start_history(*fresh);
    install_lesson(std::move(fresh), true);
    remove_recovery_copy(*recovery_writer, recovery_path);
    announce("New lesson created. Board 1 is blank.");
}

void MainFrame::on_open(wxCommandEvent&) { on_open(); }

void MainFrame::on_open() {
    if (!confirm_replace_dirty(
            "Opening another lesson will replace the current unsaved lesson. Continue?")) {
        return;
    }
    const auto chosen = prompter().choose_file(this, "Open lesson or board", "", "",
                                               "Lumora JSON (*.json)|*.json",
                                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!chosen) {
        return;
    }
    const std::string requested_path = chosen->path.utf8_string();
    // Taken before the reading: a file replaced while it is read then differs from its stamp,
    // and Save asks rather than write over a version this window never read.
    const std::optional<FileStamp> stamp = file_stamp(requested_path);
    LessonPtr loaded;
    try {
        // Read, parsed and built off the window's thread: a lesson of photos is hundreds of
        // megabytes of text.
        loaded = run_while_answering([&] {
            if (seams_.before_lesson_read) {
                seams_.before_lesson_read();
            }
            return load_lesson(requested_path);
        });
    } catch (const LessonFileError& error) {
        prompter().message(this, wxString::FromUTF8(error.what()), "Could not open lesson",
                           wxOK | wxICON_ERROR);
        announce(std::string("Could not open lesson. ") + error.what());
        return;
    }
    current_path = requested_path;
    seen_file = SeenFile{requested_path, stamp};
    // What a save of this lesson stopped part way left beside it goes now.
    file_io::remove_stale_siblings(file_io::path_from_text(requested_path));
    start_history(*loaded);
    install_lesson(std::move(loaded), false);
    remove_recovery_copy(*recovery_writer, recovery_path);
    announce("Lesson opened. " + std::to_string(lesson->boards.size()) + " boards. Current board " +
             std::to_string(lesson->current_index + 1) + ": " + board->name + ".");
}

void MainFrame::on_save() { save_current_lesson(); }

void MainFrame::on_save_as() { save_lesson_as(); }

bool MainFrame::save_lesson_as() {
    const std::optional<std::string> old_path = current_path;
    const auto chosen = prompter().choose_file(this, "Save lesson as", "", "", LESSON_FILTER,
                                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!chosen) {
        return false;
    }
    // The file dialog has asked about a file already there.
    current_path = chosen->path.utf8_string();
    if (!write_lesson_file()) {
        current_path = old_path;
        return false;
    }
    return true;
}

bool MainFrame::save_current_lesson() {
    if (!current_path || current_path->empty()) {
        const auto chosen = prompter().choose_file(this, "Save lesson", "", "", LESSON_FILTER,
                                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (!chosen) {
            return false;
        }
        current_path = chosen->path.utf8_string();
        return write_lesson_file();
    }
    bool saved = false;
    if (!may_write_over_lesson_file(saved)) {
        return saved;
    }
    return write_lesson_file();
}

bool MainFrame::may_write_over_lesson_file(bool& saved) {
    saved = false;
    const fs::path target = file_io::path_from_text(*current_path);
    const std::string name = file_io::path_text(target.filename());
    std::error_code ec;
    if (target.has_parent_path() &&
        fs::status(target.parent_path(), ec).type() == fs::file_type::not_found) {
        // Moved or renamed: making the old folder again would put the lesson where the
        // teacher no longer looks.
        const int answer = prompter().message(
            this,
            wxString::FromUTF8("The folder of " + name + " is no longer there: " +
                               file_io::path_text(target.parent_path()) +
                               ". Choose where to save the lesson."),
            "Lesson folder not found", wxOK | wxCANCEL | wxICON_WARNING);
        if (answer == wxOK) {
            saved = save_lesson_as();
        }
        if (!saved) {
            announce("Lesson not saved.");
        }
        return false;
    }
    // Only a file this window opened or saved is compared: of any other it knows nothing.
    // A file gone since holds nothing to lose.
    const std::optional<FileStamp> on_disk = file_stamp(*current_path);
    if (!seen_file || seen_file->path != *current_path || !on_disk ||
        on_disk == seen_file->stamp) {
        return true;
    }
    const int answer = prompter().message(
        this,
        wxString::FromUTF8("The file " + name +
                           " was changed on the disk after this lesson was opened or last "
                           "saved, by another program or another copy of Lumora. Replace it "
                           "with this lesson? Yes replaces the file, No saves this lesson under "
                           "another name, Cancel saves nothing."),
        "Lesson file changed", wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_WARNING);
    if (answer == wxYES) {
        return true;
    }
    if (answer == wxNO) {
        saved = save_lesson_as();
    }
    if (!saved) {
        announce("Lesson not saved. " + name + " on the disk was left as it is.");
    }
    return false;
}

bool MainFrame::write_lesson_file() {
    try {
        save_lesson(*lesson, *current_path);
    } catch (const std::exception& error) {
        prompter().message(this, wxString::FromUTF8(std::string("Could not save lesson: ") + error.what()),
                           "Save error", wxOK | wxICON_ERROR);
        return false;
    }
    seen_file = SeenFile{*current_path, file_stamp(*current_path)};
    document_state->mark_clean(*lesson, *history);
    update_window_title();
    remove_recovery_copy(*recovery_writer, recovery_path);
    announce("Lesson saved. " + std::to_string(lesson->boards.size()) + " boards.");
    return true;
}

}  // namespace lumora
