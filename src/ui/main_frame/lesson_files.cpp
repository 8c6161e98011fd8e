// Commands that store or replace the whole open lesson.
#include "ui/main_frame/main_frame.h"

#include <wx/filedlg.h>

#include "services/storage/app_logging.h"
#include "services/storage/autosave.h"
#include "services/storage/persistence.h"

namespace lumora {

bool MainFrame::save_current_lesson() {
    if (!current_path || current_path->empty()) {
        const auto chosen = prompter().choose_file(this, "Save lesson", "", "",
                                                   "Lumora Lesson (*.json)|*.json",
                                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (!chosen) {
            return false;
        }
        current_path = chosen->path.utf8_string();
    }
    try {
        save_lesson(*lesson, *current_path);
    } catch (const std::exception& error) {
        prompter().message(this,
                           wxString::FromUTF8(std::string("Could not save lesson: ") + error.what()),
                           "Save error", wxOK | wxICON_ERROR);
        return false;
    }
    document_state->mark_clean(*lesson);
    update_window_title();
    try {
        delete_recovery(recovery_path);
    } catch (const std::exception& error) {
        // The lesson is safe on disk; a stale copy only means one needless question next time.
        get_logger("main_frame").error(std::string("Could not remove the recovery copy: ") +
                                       error.what());
    }
    announce("Lesson saved. " + std::to_string(lesson->boards.size()) + " boards.");
    return true;
}

}  // namespace lumora
