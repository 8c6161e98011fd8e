// Commands that serve the teacher alone and never change what pupils see: the private notes,
// the private summary, the timer checkpoint poll, lesson find and the screen-reader switch.
#include <optional>
#include <string>
#include <vector>

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "core/pytext.h"
#include "services/access/describe.h"
#include "services/access/timer_words.h"
#include "ui/dialogs/lesson_search_dialog.h"
#include "ui/dialogs/teacher_notes_dialog.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {

void MainFrame::on_teacher_notes() {
    std::string notes;
    {
        // Destroyed when the block ends, on every path.
        TeacherNotesDialog dialog(this, board->teacher_notes);
        if (prompter().show_modal(dialog) != wxID_OK) {
            return;
        }
        notes = dialog.get_notes();
    }
    if (notes == board->teacher_notes) {
        return;
    }
    board->teacher_notes = notes;
    // Notes are never drawn: the component list and the canvases stay as they are. Shown or
    // hidden, the console's notes box shows the new text.
    finish_command(LessonChange::of_boards({board}, LessonChange::Touched::board_notes)
                       .say("Private teacher notes updated. They are not shown to pupils."));
}

void MainFrame::on_teacher_summary() {
    AnalysisSurface surface = analysis_surface();
    const std::string visual = describe_board(surface.measurer, *board, surface.size);
    const std::string notes = text::strip(board->teacher_notes);
    std::vector<std::string> pieces{
        "Teacher summary. Board " + std::to_string(lesson->current_index + 1) + " of " +
            std::to_string(lesson->boards.size()) + ": " + board->name + ".",
        notes.empty() ? "No private teacher notes." : "Private notes: " + notes,
    };
    if (std::optional<std::string> timers = summary_timers(*board)) {
        pieces.push_back(*timers);
    }
    pieces.push_back("Pupil view: " + visual);
    announce(text::join(pieces, " "));
}

void MainFrame::on_teacher_timer_poll(wxTimerEvent&) {
    speak_timer_checkpoints();
    refresh_timer_rows();
    // A shown console follows the running clocks; a hidden one is brought up to date when shown.
    PresenterConsole* console = live_console(presenter_console);
    if (console && console->IsShown()) {
        console->update_lesson(*lesson);
    }
}

void MainFrame::speak_timer_checkpoints() {
    for (const std::string& message : timer_alerts.poll(*board)) {
        announce(message);
    }
}

void MainFrame::retime_timers(const std::function<void()>& change) {
    speak_timer_checkpoints();
    change();
    timer_alerts.retimed(*board);
}

void MainFrame::on_find_lesson() {
    std::optional<std::int64_t> index;
    bool found = false;
    std::string words;
    {
        LessonSearchDialog dialog(this, lesson);
        if (prompter().show_modal(dialog) != wxID_OK) {
            return;
        }
        index = dialog.selected_board_index();
        found = !dialog.hits.empty();
        words = text::strip(dialog.query->GetValue().utf8_string());
    }
    if (!found) {
        // Otherwise the teacher is back on the same board with no word of why.
        announce(words.empty() ? "No matches: no search words typed."
                               : "No matches for \"" + words + "\".");
        return;
    }
    if (!index) {
        return;
    }
    // Navigation, not a change: nothing is recorded.
    switch_board(*index);
    board_list->SetFocus();
}

// The toolkit has flipped the check mark already. The order makes the change itself heard in
// both directions: the last sentence before speech stops, the first once it is back.
void MainFrame::on_toggle_sr_mode() {
    const bool enabled = GetMenuBar()->IsChecked(id_sr_mode);
    const char* const off = "Screen reader mode off.";
    if (!enabled) {
        announce(off);
    }
    const bool flushed = settings->set_screen_reader_mode(enabled);
    announcer->set_enabled(enabled);
    if (enabled) {
        announce("Screen reader mode on.");
    } else {
        SetStatusText(off);
    }
    report_settings_flush(flushed);
}

}  // namespace lumora
