// Commands on whole boards: each changes the lesson through the model, records one undo step,
// refreshes both lists and the views, and says one sentence.
#include "ui/main_frame/main_frame.h"

#include <string>

#include "core/errors.h"
#include "core/pytext.h"
#include "services/storage/templates.h"

namespace lumora {

void MainFrame::on_new_board() {
    // The number is the count of boards before the addition plus one, so a lesson of three gets
    // "Board 4". It is not a search for an unused name.
    const std::string name = "Board " + std::to_string(lesson->boards.size() + 1);
    const auto i = lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, name),
                                     lesson->current_index);
    // The frame keeps its own pointer to the current board beside the lesson's index. Every
    // command that changes the board list takes it again before finishing, so the two name the
    // same board.
    board = lesson->current_board_ptr();
    finish_command(board_list_change()
                       .say("New blank board added. Board " + std::to_string(i + 1) + " of " +
                            std::to_string(lesson->boards.size()) + ".")
                       .keep_selection());
}

void MainFrame::on_duplicate_board() {
    // The returned index counts from zero, while the spoken position counts from one.
    const auto i = lesson->duplicate_board();
    board = lesson->current_board_ptr();
    finish_command(board_list_change()
                       .say("Board duplicated. Board " + std::to_string(i + 1) + " of " +
                            std::to_string(lesson->boards.size()) + ": " +
                            board->name + ".")
                       .keep_selection());
}

void MainFrame::on_delete_board() {
    // Copied rather than referenced, because the sentence needs the name after the board has left
    // the lesson.
    const std::string old_name = lesson->current_board().name;
    // Has to be read before the removal: a lesson of two boards also has one left afterwards, so
    // the later count could not tell clearing from deleting.
    const bool only = lesson->boards.size() == 1;
    const auto i = lesson->remove_board();
    board = lesson->current_board_ptr();
    finish_command(board_list_change()
                       .say(only ? "Cleared " + old_name + ". The lesson keeps one blank board."
                                 : "Deleted " + old_name + ". Board " + std::to_string(i + 1) + " of " +
                                       std::to_string(lesson->boards.size()) +
                                       ": " + board->name + ".")
                       .keep_selection());
}

void MainFrame::on_rename_board() {
    Board& current = lesson->current_board();
    const auto entered = prompter().text_entry(this, "Board name", "Rename board",
                                               wxString::FromUTF8(current.name));
    // No value means the prompt was cancelled, which is different from an empty name.
    if (!entered) {
        return;
    }
    const std::string name = text::strip(entered->utf8_string());
    // Compared after stripping, so a name of blanks, or the old name with a space added, ends here
    // without an undo step.
    if (name.empty() || name == current.name) {
        return;
    }
    current.name = name;
    // Order and number of boards stay as they were, so the change covers this one board and only
    // its name.
    finish_command(LessonChange::of_boards({lesson->current_board_ptr()},
                                           LessonChange::Touched::board_name)
                       .say("Board renamed " + name + "."));
}

// The delta is a signed number of places; the board list's keys pass -1 for up and 1 for down.
void MainFrame::on_move_board(int delta) {
    const auto old_index = lesson->current_index;
    const auto new_index = lesson->move_board(old_index, delta);
    board = lesson->current_board_ptr();
    // The same index back means the board is already at that end. This way out does not go through
    // finish_command, so a refused move adds nothing to undo.
    if (new_index == old_index) {
        refresh_boards();
        announce("Board cannot move further in that direction.");
        return;
    }
    finish_command(board_list_change()
                       .say("Board moved to position " + std::to_string(new_index + 1) + " of " +
                            std::to_string(lesson->boards.size()) + ".")
                       .keep_selection());
}

void MainFrame::on_add_template(const std::string& key) {
    const BoardTemplate* found = find_template(key);
    // An unknown key is an error of the caller, not a choice of the teacher, so it throws; this
    // happens before the lesson is touched.
    if (!found) {
        throw ValueError("There is no board template called " + key + ".");
    }
    const auto i = lesson->add_board(found->build(), lesson->current_index);
    board = lesson->current_board_ptr();
    finish_command(board_list_change()
                       .say(board->name + " template added as board " + std::to_string(i + 1) + " of " +
                            std::to_string(lesson->boards.size()) + ".")
                       .keep_selection()
                       .warn());
}

}  // namespace lumora
