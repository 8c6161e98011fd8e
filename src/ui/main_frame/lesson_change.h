#pragma once
// What a command changed in the open lesson and what it says about it. The command states what
// it touched and its words; MainFrame::finish_command runs the whole road from this alone, in
// one fixed order: record in the history, the board list, the title, the component list, the
// preview, the pupil canvas and the presenter console, then the sentence and the visibility
// warning where asked.
//
// For the history and the dirty tracker it names the boards whose content (components, name,
// notes) the command may have changed, or the whole lesson when that is not known. Boards the
// command added, removed or moved need no naming: the history finds them by identity.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/components.h"

namespace lumora {

struct LessonChange {
    // What the command touched, and so which views learn of it.
    enum class Touched {
        // Nothing: no record and no view; the sentence and the warning still run.
        nothing,
        // Components of the current board: the component list, the preview, the pupil canvas
        // and the presenter console.
        board_content,
        // Boards added, removed or moved, or another board made current: the board list too.
        board_list,
        // A board's name, which no canvas draws: the board list alone.
        board_name,
        // A board's private notes: the board list and the presenter console.
        board_notes,
    };
    enum class Warning { none, after_sentence, before_sentence };

    // Anything may have changed; the history compares the whole lesson.
    static LessonChange whole_lesson() {
        LessonChange change;
        change.whole = true;
        return change;
    }
    // Only these boards' content may have changed.
    static LessonChange of_boards(std::vector<BoardPtr> boards,
                                  Touched touched = Touched::board_content) {
        LessonChange change;
        change.boards = std::move(boards);
        change.touched = touched;
        return change;
    }
    // A command that changed nothing, for its words alone.
    static LessonChange nothing() {
        LessonChange change;
        change.touched = Touched::nothing;
        return change;
    }

    // ---- The command's statements, chained on the change it builds ----
    // Spoken, and shown in the status bar.
    LessonChange&& say(std::string words) && {
        sentence = std::move(words);
        return std::move(*this);
    }
    // Shown in the status bar and not spoken.
    LessonChange&& show(std::string words) && {
        sentence = std::move(words);
        spoken = false;
        return std::move(*this);
    }
    LessonChange&& warn() && {
        warning = Warning::after_sentence;
        return std::move(*this);
    }
    // The warning, when there is one, comes before the sentence.
    LessonChange&& warn_first() && {
        warning = Warning::before_sentence;
        return std::move(*this);
    }
    // The rows selected before stay selected (by id).
    LessonChange&& keep_selection() && {
        select_last = false;
        return std::move(*this);
    }
    // These components become the selected rows (the first row when none is on the board).
    LessonChange&& select(std::vector<std::string> ids) && {
        select_last = false;
        selected_ids = std::move(ids);
        return std::move(*this);
    }
    // The component list takes the focus.
    LessonChange&& focus_list() && {
        focus = true;
        return std::move(*this);
    }
    // A later step of the same command records it (the two become one undo step).
    LessonChange&& recorded_later() && {
        recorded = false;
        return std::move(*this);
    }
    // The change came from the presenter console, which shows it already.
    LessonChange&& from_console() && {
        console_told = false;
        return std::move(*this);
    }

    // ---- For the history and the dirty tracker ----
    bool whole = false;
    std::vector<BoardPtr> boards;
    bool recorded = true;

    // ---- For the views ----
    Touched touched = Touched::board_content;
    bool console_told = true;
    // The component list's rows afterwards, as refresh_components takes them: the last row;
    // otherwise the rows of selected_ids, or those selected before when none are given.
    bool select_last = true;
    std::optional<std::vector<std::string>> selected_ids;
    bool focus = false;

    // ---- The words ----
    std::optional<std::string> sentence;
    bool spoken = true;
    Warning warning = Warning::none;
};

}  // namespace lumora
