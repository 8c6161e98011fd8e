// Building the main window (the program's start-up sequence), the recovery offer, the autosave
// tick and the close road.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "services/storage/app_logging.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "services/storage/image_decoding.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/held_keys.h"
#include "ui/access/accessible_status_bar.h"
#include "ui/access/key_press_silencer.h"
#include "ui/access/list_rows.h"
#include "ui/dialogs/size_hold.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

// The window's first size as made, within the work area of the display it opens on: a small
// screen (an old projector as the only display) gets a smaller window, never one whose title
// bar and right edge are off the screen. The frame the window manager adds is counted in the
// toolkit's estimate until it is known, and the toolkit keeps the outer size once it is.
void fit_to_work_area(wxFrame& frame, const Displays& displays) {
    const wxRect area = displays.work_area(std::max(0, displays.index_of(&frame)));
    const wxSize made = frame.GetSize();
    frame.SetSize(std::min(made.x, area.width), std::min(made.y, area.height));
}

const Logger& log() { return get_logger("main_frame"); }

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
void remove_recovery_copy_at_startup(const std::string& path) {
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

// The log goes into the data folder; one that cannot be opened leaves the records on standard
// error, and the program goes on.
void attach_log() {
    try {
        configure_logging(file_io::path_text(logs_dir()));
    } catch (const std::exception& error) {
        log().error(std::string("The log cannot be opened: ") + error.what());
    }
}

// The recovery file of a single copy, "lesson-recovery.json" in the data folder, named whether
// the folder is there or not.
fs::path first_recovery_file() { return data_dir_location() / RECOVERY_FILE_NAME; }

// This copy's own recovery file, locked for as long as it runs; none when no lock can be had
// there, and the copy then writes the plain file as a single copy does.
std::optional<RecoverySlot> claimed_slot(const fs::path& first, bool only_unused = false) {
    try {
        RecoverySlot slot = claim_recovery_slot(first, only_unused);
        if (slot.number > 1) {
            log().info("Another copy of Lumora is running: this copy keeps its recovery copy in " +
                       file_io::path_text(slot.file) + ".");
        }
        return slot;
    } catch (const std::system_error& error) {
        log().warning("No recovery copy can be locked beside " + file_io::path_text(first) + " (" +
                      error.code().message() + "): this copy writes it as if it ran alone.");
        return std::nullopt;
    }
}

// Whether a copy other than this one (in slot `own`) runs over the same data folder: it holds
// the lock of its recovery slot. Slots are taken lowest first and their lock files kept, so
// the lock files there name every slot ever used.
bool another_copy_runs(const fs::path& first, int own) {
    for (int number = 1;; ++number) {
        fs::path lock = recovery_slot_path(first, number);
        lock.replace_extension(".lock");
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(lock, ec))) {
            if (number > own) {
                return false;
            }
            continue;
        }
        if (number == own) {
            continue;
        }
        try {
            if (!file_io::FileLock::try_lock(lock)) {
                return true;
            }
        } catch (const std::system_error&) {
            // A lock that cannot be looked at tells nothing either way.
        }
    }
}

// A recovery copy this start may offer: this copy's own, or one whose copy has ended (its lock
// then held here until the offer is done).
struct Offer {
    int number = 1;
    fs::path file;
    std::optional<RecoverySlot> slot;
};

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
    lesson = std::make_shared<Lesson>();                                            // 3
    board = lesson->current_board_ptr();                                            // 4
    history = std::make_unique<LessonHistory>(*lesson);                             // 5
    document_state = std::make_unique<DocumentState>(*history);                     // 6
    current_path.reset(), presentation.Release(), presenter_console.Release();      // 7
    timer_alerts = TimerAlertTracker{};                                             // 8
    component_clipboard.reset(), nudge_step = 0.01;                                 // 9
    data_folder_problem = check_data_dir();                                         // 10
    if (!data_folder_problem) {                                                     // 11
        attach_log();
    }
    component_library = std::make_unique<ComponentLibrary>(                         // 12
        data_folder_problem ? data_dir_location() / COMPONENT_LIBRARY_FILE_NAME
                            : component_library_path());
    CreateStatusBar(1);                                                             // 13
    announcer = std::make_unique<Announcer>(                                        // 14
        settings->screen_reader_mode,
        [this](const std::string& text) { SetStatusText(wxString::FromUTF8(text)); }, seams_.speech_output);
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
    fit_to_work_area(*this, *seams_.displays);
    Centre();                                                                       // 24
    hold_size_until_framed(*this, GetClientSize());
    report_data_folder_problem();
    offer_recovery();                                                               // 25
    if (!settings->damage.empty()) {
        announce(settings->damage);
    }
    announce("Lumora ready.");                                                      // 26
    // Both windows are titled alike: the teacher hears that this is a second one.
    if (recovery_slot && another_copy_runs(first_recovery_file(), recovery_slot->number)) {
        announce("Another copy of Lumora is open; each copy keeps its own recovery copy.");
    }
    // The decoders start now, so that the first picture does not wait for them; without
    // them no picture can be shown, which the teacher hears once, here.
    if (const std::optional<std::string> problem = picture_decoder_problem()) {
        log().error(*problem);
        announce(*problem);
    }
}

// The pupil window has no parent, so nothing else takes it down with the main window. The
// component list lets go of its rows at once, however many the board has.
MainFrame::~MainFrame() {
    // First, so that no report of a copy comes to a window on its way out.
    recovery_writer.reset();
    close_presentation(presentation);
    if (component_list) {
        list_rows::empty(*component_list);
    }
}

wxStatusBar* MainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                          const wxString& name) {
    auto* bar = new AccessibleStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void MainFrame::setup_autosave() {
    const fs::path first = first_recovery_file();
    if (!data_folder_problem) {
        recovery_slot = claimed_slot(first);
    }
    recovery_path = file_io::path_text(recovery_slot ? recovery_slot->file : first);
    // What a copy or a preset save stopped part way (the program killed) left in the data
    // folder goes now, not only at the next save of the same file; another running copy's
    // recovery file is left alone.
    if (!data_folder_problem) {
        file_io::remove_stale_siblings(file_io::path_from_text(recovery_path));
        file_io::remove_stale_siblings(component_library_path());
    }
    recovery_writer = std::make_unique<RecoveryWriter>(
        [this](const RecoveryWriter::Outcome& outcome) {
            CallAfter([this, outcome] { on_recovery_written(outcome); });
        },
        seams_.before_recovery_write);
    autosave_timer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &MainFrame::on_autosave, this, autosave_timer->GetId());
    autosave_timer->Start(30000);
    teacher_timer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &MainFrame::on_teacher_timer_poll, this, teacher_timer->GetId());
    teacher_timer->Start(250);
}

void MainFrame::report_data_folder_problem() {
    if (!data_folder_problem) {
        return;
    }
    const std::string folder = file_io::path_text(data_folder_problem->folder);
    log().error("The data folder " + folder + " cannot be used: " + data_folder_problem->reason);
    prompter().message(
        this,
        wxString::FromUTF8("Lumora cannot use its data folder " + folder + ": " +
                data_folder_problem->reason +
                ".\n\nUntil it can, changes to the settings last only until Lumora closes, "
                "presets cannot be saved, and no recovery copy of unsaved work is kept: save "
                "your lesson to a file to keep it. Lumora tries the folder again while you "
                "work.\n\nTo fix this, make sure that no file stands where the folder goes and "
                "that you may write there."),
        "Data folder not available", wxOK | wxICON_WARNING);
}

void MainFrame::retry_data_folder() {
    if (!data_folder_problem) {
        return;
    }
    if (std::optional<DataDirProblem> problem = check_data_dir()) {
        data_folder_problem = std::move(problem);
        return;
    }
    const std::string folder = file_io::path_text(data_folder_problem->folder);
    data_folder_problem.reset();
    attach_log();
    log().info("The data folder " + folder + " can be used now.");
    // Another copy may have taken the plain recovery file meanwhile, and one that ended may
    // have left its work there: this start offered none of it, so none of it is written over.
    recovery_slot = claimed_slot(first_recovery_file(), true);
    if (recovery_slot) {
        recovery_path = file_io::path_text(recovery_slot->file);
    }
    announce("Lumora's data folder can be used now. Settings, presets and the recovery copy "
             "are kept from now on.");
}

void MainFrame::keep_recovery_slot() {
    if (!recovery_slot || recovery_slot_held(*recovery_slot)) {
        return;
    }
    // The data folder was deleted (or the lock file replaced): a copy started since may hold
    // the same slot, and its work would be written over.
    log().warning("The lock of the recovery copy " + recovery_path +
                  " is gone: this copy takes a recovery file of its own again.");
    try {
        data_dir();
    } catch (const std::exception& error) {
        log().error(std::string("The data folder cannot be made again: ") + error.what());
    }
    if (std::optional<RecoverySlot> fresh = claimed_slot(first_recovery_file(), true)) {
        recovery_slot = std::move(fresh);
        recovery_path = file_io::path_text(recovery_slot->file);
    }
}

void MainFrame::offer_recovery() {
    // This copy's own file, and those of copies that have ended, one after another in slot
    // order; the files of running copies are never offered, replaced or removed.
    std::vector<Offer> offers;
    if (recovery_slot) {
        if (recovery_exists(recovery_path)) {
            offers.push_back({recovery_slot->number, recovery_slot->file, std::nullopt});
        }
        std::vector<fs::path> running;
        for (RecoverySlot& ended : claim_ended_recovery_copies(first_recovery_file(),
                                                               recovery_slot->number, &running)) {
            file_io::remove_stale_siblings(ended.file);
            const int number = ended.number;
            const fs::path file = ended.file;
            offers.push_back({number, file, std::move(ended)});
        }
        for (const fs::path& file : running) {
            log().info("The recovery copy " + file_io::path_text(file) +
                       " belongs to a copy of Lumora that is running: it is left alone.");
        }
        std::stable_sort(offers.begin(), offers.end(),
                         [](const Offer& a, const Offer& b) { return a.number < b.number; });
    } else if (recovery_exists(recovery_path)) {
        offers.push_back({1, file_io::path_from_text(recovery_path), std::nullopt});
    }
    // This copy's own file kept for the next start: this copy then writes another.
    bool own_kept = false;
    const auto write_elsewhere_if_kept = [&] {
        if (own_kept && recovery_slot) {
            if (std::optional<RecoverySlot> fresh = claimed_slot(first_recovery_file(), true)) {
                recovery_slot = std::move(fresh);
                recovery_path = file_io::path_text(recovery_slot->file);
            }
        }
    };
    for (std::size_t at = 0; at < offers.size(); ++at) {
        Offer& offer = offers[at];
        const std::string path = file_io::path_text(offer.file);
        const int answer = prompter().message(
            this,
            "A recovered lesson from a previous session is available. Open it?\n\n"
            "No deletes the recovered lesson.",
            "Recover lesson", wxYES_NO | wxCENTRE | wxICON_QUESTION);
        if (answer == wxNO) {
            remove_recovery_copy_at_startup(path);
            log().info("The recovery copy " + path + " was declined and removed.");
            continue;
        }
        if (answer != wxYES) {
            // Escape or the close button: no answer, so nothing is lost.
            own_kept = own_kept || !offer.slot;
            log().info("The recovery copy " + path + " was kept for the next start.");
            announce("The recovered lesson is kept. Lumora offers it again at the next start.");
            continue;
        }
        std::pair<LessonPtr, std::optional<std::string>> recovered;
        try {
            recovered = load_recovery(path);
        } catch (const std::exception& error) {
            set_damaged_copy_aside(path);
            prompter().message(
                this, wxString::FromUTF8(std::string("Could not open recovery data: ") + error.what()),
                "Recovery error", wxOK | wxICON_ERROR);
            continue;
        }
        // The recovered work's file becomes this copy's own: the next autosave rewrites it,
        // a save removes it. The slot this copy held before is free again, its file (if any)
        // kept for the next start.
        if (offer.slot) {
            recovery_slot = std::move(offer.slot);
            recovery_path = path;
        } else {
            own_kept = false;
        }
        log().info("The recovery copy " + path + " was opened.");
        install_recovered(std::move(recovered));
        const std::size_t kept = offers.size() - at - 1;
        if (kept > 0) {
            log().info(std::to_string(kept) + " more recovery copies are kept for the next start.");
            announce(kept == 1 ? std::string("Another recovered lesson is kept; Lumora offers it "
                                             "at the next start.")
                               : std::to_string(kept) + " other recovered lessons are kept; "
                                                        "Lumora offers them at the next start.");
        }
        return;
    }
    write_elsewhere_if_kept();
}

void MainFrame::install_recovered(std::pair<LessonPtr, std::optional<std::string>> recovered) {
    lesson = recovered.first;
    board = lesson->current_board_ptr();
    current_path = trusted_source_path(recovered.second);
    seen_file.reset();
    if (current_path) {
        file_io::remove_stale_siblings(file_io::path_from_text(*current_path));
        // The work began from the file as it is now, as far as this start can tell: another
        // start that takes over work on the same file and saves first is then caught.
        seen_file = SeenFile{*current_path, file_stamp(*current_path)};
    }
    start_history(*lesson);
    document_state->set_clean_fingerprint("recovered-unsaved");
    preview->set_board(board);
    refresh_boards();
    refresh_components(false);
    announce("Recovered lesson. " + std::to_string(lesson->boards.size()) +
             " boards. Save to keep the recovered changes.");
}

// The window's thread takes the copy, which costs the lesson's form without its pictures; the
// writer makes its text, compares it with the copy there and writes it, and says back how it
// went (on_recovery_written).
void MainFrame::on_autosave(wxTimerEvent&) {
    retry_data_folder();
    if (!document_state->is_dirty(*lesson)) {
        return;
    }
    keep_recovery_slot();
    try {
        recovery_writer->write(RecoveryCopy(*lesson, current_path), recovery_path);
        ++recovery_copies_unreported;
    } catch (const std::exception& error) {
        report_autosave_failure(error.what());
    }
}

// The first failure after a success, and the first success after failures, are spoken: a
// teacher who cannot see the status bar learns when the work stops being kept, and when it is
// kept again. The rest stays on the status bar. A copy given up since (the lesson saved, say)
// is no news either way.
void MainFrame::on_recovery_written(const RecoveryWriter::Outcome& outcome) {
    --recovery_copies_unreported;
    using Kind = RecoveryWriter::Outcome::Kind;
    if (outcome.kind == Kind::abandoned || recovery_writer->abandoned(outcome.job)) {
        return;
    }
    if (outcome.kind == Kind::failed) {
        report_autosave_failure(outcome.error);
    } else if (std::exchange(autosave_failing, false)) {
        announce("Recovery copy updated.");
    } else if (outcome.kind == Kind::written) {
        // A copy that already holds this lesson is not news.
        SetStatusText("Recovery copy updated.");
    }
}

void MainFrame::report_autosave_failure(const std::string& what) {
    const std::string text = "Autosave failed: " + what;
    if (!std::exchange(autosave_failing, true)) {
        announce(text);
    } else {
        SetStatusText(wxString::FromUTF8(text));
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
    // window close over the only unsaved state. An older copy still being written never
    // follows it.
    keep_recovery_slot();
    recovery_writer->abandon();
    try {
        save_recovery(*lesson, recovery_path, current_path);
    } catch (const std::exception& error) {
        prompter().message(
            this,
            wxString::FromUTF8(std::string("Could not write the recovery copy: ") + error.what() +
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
            keep_recovery_slot();
            recovery_writer->abandon();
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
    SetTitle(wxString::FromUTF8(title + " - Lumora"));
}

void MainFrame::record_lesson() { history->record(*lesson); }

void MainFrame::announce(const std::string& sentence) { announcer->announce(sentence); }

void MainFrame::report_settings_flush(bool flushed) {
    if (!flushed) {
        SetStatusText("Settings could not be saved. The change lasts until Lumora closes.");
    }
}

}  // namespace lumora
