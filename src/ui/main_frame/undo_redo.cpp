// Undo and redo: the history hands back a whole lesson, which replaces the open one. The path,
// the dirty tracker and the recovery copy stay; the title follows the restored content. Timers
// the step left alone run on in front of the class with their live time.
#include "ui/main_frame/main_frame.h"

#include <string>

namespace lumora {

void MainFrame::on_undo() {
    LessonPtr restored = history->undo(*lesson);
    if (!restored) {
        announce("Nothing to undo.");
        return;
    }
    replace_lesson_from_history(restored, "Undone");
}

void MainFrame::on_redo() {
    LessonPtr restored = history->redo(*lesson);
    if (!restored) {
        announce("Nothing to redo.");
        return;
    }
    replace_lesson_from_history(restored, "Redone");
}

void MainFrame::replace_lesson_from_history(const LessonPtr& restored, const std::string& action) {
    // Nothing to record: the history moved itself.
    install_lesson(restored, false);
    finish_command(LessonChange::nothing()
                       .say(action + ". Board " + std::to_string(lesson->current_index + 1) +
                            " of " + std::to_string(lesson->boards.size()) + ": " + board->name +
                            ". " + std::to_string(board->components.size()) + " components.")
                       .warn());
}

}  // namespace lumora
