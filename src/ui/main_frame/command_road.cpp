// The road every command that changed the lesson ends on, and the one order in which the views
// learn of a change.
#include "ui/main_frame/main_frame.h"

#include <wx/listbox.h>

#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {

using Touched = LessonChange::Touched;

// A change that touched nothing still has its warning and its sentence given; only the recording
// and the views are skipped. Recording comes before the views because the title reads the history.
void MainFrame::finish_command(const LessonChange& change) {
    if (change.touched != Touched::nothing && change.recorded) {
        record_lesson(change);
    }
    show_change(change);
    if (change.warning == LessonChange::Warning::before_sentence) {
        announce_visibility_if_broken();
    }
    if (change.sentence) {
        if (change.spoken) {
            announce(*change.sentence);
        } else {
            // An unspoken sentence goes to the status bar without passing through announce.
            SetStatusText(wxString::FromUTF8(*change.sentence));
        }
    }
    if (change.warning == LessonChange::Warning::after_sentence) {
        announce_visibility_if_broken();
    }
}

// The title follows every change: its dirty mark reads the history just recorded.
void MainFrame::show_change(const LessonChange& change) {
    const Touched touched = change.touched;
    if (touched == Touched::nothing) {
        return;
    }
    // A change of board name or notes leaves the component rows, the preview and the pupils'
    // canvas as they are.
    const bool content = touched == Touched::board_content || touched == Touched::board_list;
    if (touched != Touched::board_content) {
        show_board_rows();
    }
    update_window_title();
    if (content) {
        show_component_rows(change.select_last, change.selected_ids);
        preview->set_board(board);
        if (presentation) {
            presentation->canvas->set_board(board);
        }
    }
    if ((content || touched == Touched::board_notes) && change.console_told) {
        // The console is looked up anew for each change, and a null result skips the update.
        if (PresenterConsole* console = live_console(presenter_console)) {
            console->update_lesson(*lesson);
        }
    }
    if (change.focus) {
        component_list->SetFocus();
    }
}

// Goes straight to show_change, so the views are refreshed without a new history entry.
void MainFrame::refresh_components(bool select_last, bool focus,
                                   std::optional<std::vector<std::string>> selected_ids) {
    LessonChange shown;
    shown.select_last = select_last;
    shown.focus = focus;
    shown.selected_ids = std::move(selected_ids);
    show_change(shown);
}

// As a board_name change this reaches the board rows and the title, but neither the canvases nor
// the console.
void MainFrame::refresh_boards() { show_change(LessonChange::of_boards({}, Touched::board_name)); }

// Names both the board held by the window and the lesson's current one, so the record covers the
// two where they differ.
LessonChange MainFrame::board_change() const {
    return LessonChange::of_boards({board, lesson->current_board_ptr()});
}

LessonChange MainFrame::board_list_change() const {
    return LessonChange::of_boards({board, lesson->current_board_ptr()}, Touched::board_list);
}

void MainFrame::record_lesson(const LessonChange& change) {
    if (change.whole) {
        history->record(*lesson);
        return;
    }
    // The raw pointers are borrowed from change.boards, which keeps its entries until the call
    // returns.
    std::vector<const Board*> named;
    named.reserve(change.boards.size());
    for (const BoardPtr& changed : change.boards) {
        named.push_back(changed.get());
    }
    history->record(*lesson, named);
}

}  // namespace lumora
