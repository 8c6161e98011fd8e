// Building the main window (the program's start-up sequence), the recovery offer, the autosave
// tick and the close road.
#include "ui/main_frame/main_frame.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "services/storage/app_logging.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "platform/file_io.h"
#include "platform/held_keys.h"
#include "ui/access/accessible_status_bar.h"
#include "ui/access/key_press_silencer.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

const Logger& log() { return get_logger("main_frame"); }

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

LessonPtr new_lesson() {
    return std::make_shared<Lesson>(
        std::vector<BoardPtr>{std::make_shared<Board>(std::vector<ComponentPtr>{}, "Board 1")});
}

// The recovery file names the lesson file it belongs to, but the file is outside input: only
// an absolute path into an existing folder may become the path that Save writes to.
std::optional<std::string> trusted_source_path(const std::optional<std::string>& source) {
    if (!source) {
        return std::nullopt;
    }
    const fs::path path = file_io::path_from_text(*source);
    std::error_code ec;
    if (path.is_absolute() && fs::is_directory(path.parent_path(), ec)) {
        return source;
    }
    log().warning("Recovery copy names an unusable lesson path; Save will ask for one: " +
                  *source);
    return std::nullopt;
}

// Start-up goes on whatever happens to the recovery file; what went wrong is in the log.
void remove_recovery_copy(const std::string& path) {
    try {
        delete_recovery(path);
    } catch (const std::exception& error) {
        log().error(std::string("Could not remove the recovery copy: ") + error.what());
    }
}

// A copy that failed to load may be the only copy of the work: it is kept beside, never lost.
void set_damaged_copy_aside(const std::string& path) {
    const fs::path from = file_io::path_from_text(path);
    const fs::path to = file_io::path_from_text(path + ".damaged");
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        log().error("Could not set the damaged recovery copy aside: " + ec.message());
    }
}

// Only the main window's close takes the pupil window down; whatever goes wrong on the way, the
// close goes on.
void close_presentation(wxWeakRef<PresentationFrame>& presentation) {
    if (!presentation) {
        return;
    }
    try {
        if (presentation->IsFullScreen()) {
            presentation->ShowFullScreen(false);
        }
        presentation->Destroy();
    } catch (...) {
        log().error("Could not close the pupil window.");
    }
    presentation.Release();
}

}  // namespace

MainFrame::MainFrame() : MainFrame(MainFrameSeams{}) {}

MainFrame::MainFrame(MainFrameSeams seams)
    : wxFrame(nullptr, wxID_ANY, "Lumora", wxDefaultPosition, wxSize(1100, 720)),  // 1
      seams_(std::move(seams)) {
    settings = std::make_unique<Settings>();                                        // 2
    lesson = new_lesson();                                                          // 3
    board = lesson->current_board_ptr();                                            // 4
    history = std::make_unique<LessonHistory>(*lesson);                             // 5
    document_state = std::make_unique<DocumentState>(*history);                     // 6
    current_path.reset(), presentation.Release(), presenter_console.Release();      // 7
    timer_alerts = TimerAlertTracker{};                                             // 8
    component_clipboard.reset(), nudge_step = 0.01;                                 // 9
    data_dir();                                                                     // 10
    configure_logging(file_io::path_text(logs_dir()));                              // 11
    component_library = std::make_unique<ComponentLibrary>(component_library_path());  // 12
    CreateStatusBar(1);                                                             // 13
    announcer = std::make_unique<Announcer>(                                        // 14
        settings->screen_reader_mode,
        [this](const std::string& text) { SetStatusText(wx_text(text)); }, seams_.speech_output);
    key_press_silencer = std::make_unique<KeyPressSilencer>(*announcer);
    // From the first key on: a key already held when a question opens is known to be held.
    held_keys::watch();
    if (auto* dialogs = dynamic_cast<DialogPrompter*>(&prompter())) {
        dialogs->speak = [this](const std::string& text) { announcer->announce(text); };
    }
    context_table_cell = {0, 0};                                                    // 15
    build_menu();                                                                   // 16
    build_ui();                                                                     // 17
    bind_shortcuts();                                                               // 18
    register_global_hotkey();                                                       // 19
    refresh_boards();                                                               // 20
    refresh_components(false);                                                      // 21
    setup_autosave();                                                               // 22
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::on_close, this);                           // 23
    Centre();                                                                       // 24
    offer_recovery();                                                               // 25
    announce("Lumora ready.");                                                      // 26
}

// The pupil window has no parent, so nothing else takes it down with the main window.
MainFrame::~MainFrame() { close_presentation(presentation); }

wxStatusBar* MainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                          const wxString& name) {
    auto* bar = new AccessibleStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void MainFrame::setup_autosave() {
    recovery_path = file_io::path_text(lumora::recovery_path());
    // What a copy or a preset save stopped part way (the program killed) left in the data
    // folder goes now, not only at the next save of the same file.
    file_io::remove_stale_siblings(lumora::recovery_path());
    file_io::remove_stale_siblings(component_library_path());
    autosave_timer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &MainFrame::on_autosave, this, autosave_timer->GetId());
    autosave_timer->Start(30000);
    teacher_timer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &MainFrame::on_teacher_timer_poll, this, teacher_timer->GetId());
    teacher_timer->Start(250);
}

void MainFrame::offer_recovery() {
    if (!recovery_exists(recovery_path)) {
        return;
    }
    const int answer = prompter().message(
        this, "A recovered lesson from a previous session is available. Open it?",
        "Recover lesson", wxYES_NO | wxCENTRE | wxICON_QUESTION);
    if (answer != wxYES) {
        remove_recovery_copy(recovery_path);
        return;
    }
    std::pair<LessonPtr, std::optional<std::string>> recovered;
    try {
        recovered = load_recovery(recovery_path);
    } catch (const std::exception& error) {
        set_damaged_copy_aside(recovery_path);
        prompter().message(this, wx_text(std::string("Could not open recovery data: ") + error.what()),
                           "Recovery error", wxOK | wxICON_ERROR);
        return;
    }
    lesson = recovered.first;
    board = lesson->current_board_ptr();
    current_path = trusted_source_path(recovered.second);
    if (current_path) {
        file_io::remove_stale_siblings(file_io::path_from_text(*current_path));
    }
    start_history(*lesson);
    document_state->set_clean_fingerprint("recovered-unsaved");
    preview->set_board(board);
    refresh_boards();
    refresh_components(false);
    announce("Recovered lesson. " + std::to_string(lesson->boards.size()) +
             " boards. Save to keep the recovered changes.");
}

void MainFrame::on_autosave(wxTimerEvent&) {
    if (!document_state->is_dirty(*lesson)) {
        return;
    }
    try {
        save_recovery(*lesson, recovery_path, current_path);
        SetStatusText("Recovery copy updated.");
    } catch (const std::exception& error) {
        SetStatusText(wx_text(std::string("Autosave failed: ") + error.what()));
    }
}

bool MainFrame::confirm_close_if_dirty() {
    if (!document_state->is_dirty(*lesson)) {
        return true;
    }
    const int answer = prompter().message(
        this, "This lesson has unsaved changes. Save before closing?", "Unsaved lesson",
        wxYES_NO | wxCANCEL | wxCENTRE | wxICON_WARNING);
    if (answer == wxCANCEL) {
        return false;
    }
    if (answer == wxYES) {
        return save_current_lesson();
    }
    // "No" keeps the work in the recovery copy; a copy that cannot be written must not let the
    // window close over the only unsaved state.
    try {
        save_recovery(*lesson, recovery_path, current_path);
    } catch (const std::exception& error) {
        prompter().message(
            this,
            wx_text(std::string("Could not write the recovery copy: ") + error.what() +
                    "\nThe lesson stays open so that the unsaved changes are not lost."),
            "Recovery error", wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

void MainFrame::on_close(wxCloseEvent& event) {
    keep_console_notes();
    if (!event.CanVeto()) {
        // The session is ending: there is no one to ask, so unsaved work goes to the copy.
        if (document_state->is_dirty(*lesson)) {
            try {
                save_recovery(*lesson, recovery_path, current_path);
            } catch (const std::exception& error) {
                log().error(std::string("Could not write the recovery copy at session end: ") +
                            error.what());
            }
        }
    } else if (!confirm_close_if_dirty()) {
        event.Veto();
        return;
    }
    if (autosave_timer->IsRunning()) {
        autosave_timer->Stop();
    }
    if (teacher_timer->IsRunning()) {
        teacher_timer->Stop();
    }
    close_presentation(presentation);
    event.Skip();
}

void MainFrame::update_window_title() {
    std::string title = document_state->is_dirty(*lesson, *history) ? "* " : "";
    if (current_path && !current_path->empty()) {
        title += file_io::path_text(file_io::path_from_text(*current_path).filename());
    } else {
        title += lesson->name;
    }
    SetTitle(wx_text(title + " - Lumora"));
}

void MainFrame::record_lesson() { history->record(*lesson); }

void MainFrame::announce(const std::string& sentence) { announcer->announce(sentence); }

void MainFrame::report_settings_flush(bool flushed) {
    if (!flushed) {
        SetStatusText("Settings could not be saved. The change lasts until Lumora closes.");
    }
}

}  // namespace lumora
