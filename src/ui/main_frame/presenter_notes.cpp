// The presenter console from the main window's side: shown and hidden by one command, made
// again after the teacher closed it, and the private notes it hands back.
#include "ui/main_frame/main_frame.h"

#include <algorithm>

#include "ui/presentation/presenter_console.h"

namespace lumora {

void MainFrame::on_presenter_console() {
    PresenterConsole* console = live_console(presenter_console);
    if (console && console->IsShown()) {
        console->keep_typed_notes();
        console->Hide();
        return_to_teacher();
        announce(PresenterConsole::HIDDEN_SENTENCE);
        return;
    }
    if (!console) {
        console = new PresenterConsole(
            this,
            [this](const std::string& notes, const BoardPtr& notes_board) {
                save_presenter_notes(notes, notes_board);
            },
            announcer.get());
        presenter_console = console;
    }
    console->update_lesson(*lesson);
    console->Show();
    console->Raise();
    console->SetFocus();
    announce("Private presenter console shown. Press F6 or Escape to hide it.");
}

void MainFrame::keep_console_notes() {
    if (PresenterConsole* console = live_console(presenter_console)) {
        console->keep_typed_notes();
    }
}

void MainFrame::save_presenter_notes(const std::string& notes, const BoardPtr& notes_board) {
    // The notes go to the board they were typed for while it is in the lesson; a board deleted
    // since, or a lesson replaced by undo or open, leaves the current board.
    const auto& boards = lesson->boards;
    const bool kept = notes_board && std::find(boards.begin(), boards.end(), notes_board) != boards.end();
    Board& target = kept ? *notes_board : *board;
    if (notes == target.teacher_notes) {
        return;
    }
    target.teacher_notes = notes;
    finish_command(LessonChange::of_boards({kept ? notes_board : board},
                                           LessonChange::Touched::board_notes)
                       .say("Private teacher notes saved.")
                       .from_console());
}

}  // namespace lumora
