// The road every command that changed the lesson ends on.
#include "ui/main_frame/main_frame.h"

namespace lumora {

// The commands that end here change the current board's content, or the board list (which the
// history follows by identity).
void MainFrame::finish_command(const std::string& sentence, const Refresh& refresh) {
    record_lesson(board_change());
    if (refresh.boards) {
        refresh_boards();
    }
    refresh_components(refresh.select_last, refresh.focus, refresh.selected_ids);
    announce(sentence);
    if (refresh.warn) {
        announce_visibility_if_broken();
    }
}

LessonChange MainFrame::board_change() const {
    return LessonChange::of_boards({board, lesson->current_board_ptr()});
}

void MainFrame::record_lesson(const LessonChange& change) {
    if (change.whole) {
        history->record(*lesson);
        return;
    }
    std::vector<const Board*> named;
    named.reserve(change.boards.size());
    for (const BoardPtr& changed : change.boards) {
        named.push_back(changed.get());
    }
    history->record(*lesson, named);
}

}  // namespace lumora
