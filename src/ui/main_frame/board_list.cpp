// The board list: the teacher's view of the order of the boards and where the current board is
// chosen, and the one switch that every navigation goes through.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <string>
#include <utility>

#include <wx/listbox.h>

#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

// The question before the board list's Delete key removes a board, and its caption.
std::pair<std::string, std::string> delete_question(const Lesson& lesson, int row) {
    // The row must be a real index into the boards; the key handler rules out wxNOT_FOUND before
    // asking.
    const std::string& name = lesson.boards[static_cast<std::size_t>(row)]->name;
    // Deleting the last board only empties it, as on_delete_board does, so the question speaks of
    // clearing.
    if (lesson.boards.size() == 1) {
        return {"Clear the only board, " + name + "? This removes all components from it.",
                "Clear board"};
    }
    return {"Delete board " + std::to_string(row + 1) + ", " + name + "?", "Delete board"};
}

}  // namespace

// The numbers come from the present order on each call, so after a move or deletion the rows count
// from 1 without gaps.
void MainFrame::show_board_rows() {
    wxArrayString rows;
    rows.reserve(lesson->boards.size());
    for (std::size_t i = 0; i < lesson->boards.size(); ++i) {
        rows.Add(wxString::FromUTF8(std::to_string(i + 1) + ". " +
                                    lesson->boards[i]->name));
    }
    board_list->Set(rows);
    // Filling the list drops its selection, so the current board is selected again. In wxWidgets
    // this call sends no selection event, so it does not lead back into switch_board.
    if (!rows.empty()) {
        board_list->SetSelection(static_cast<int>(lesson->current_index));
    }
}

void MainFrame::switch_board(std::int64_t index, bool speak) {
    const auto count = static_cast<std::int64_t>(lesson->boards.size());
    // An index past either end stops there: with five boards, 7 becomes 4 and -1 becomes 0.
    index = std::max<std::int64_t>(0, std::min(index, count - 1));
    const std::string position =
        "Board " + std::to_string(index + 1) + " of " + std::to_string(count) + ". ";
    // The index alone is not enough, since the frame may still hold another board object than the
    // one now at that place; then the full switch below has to run.
    if (index == lesson->current_index && board == lesson->current_board_ptr()) {
        if (speak) {
            announce(position + board->name + ".");
        }
        return;
    }
    // Must run while the index and the board pointer still name the board being left.
    keep_console_notes();
    lesson->current_index = index;
    board = lesson->current_board_ptr();
    // Navigation does not go through finish_command; the history is only told where the lesson now
    // stands.
    history->sync_navigation(*lesson);
    preview->set_board(board);
    update_pupil_views();
    refresh_boards();
    refresh_components(false);
    if (speak) {
        announce(position + board->name + ". " + std::to_string(board->components.size()) +
                 " components.");
    }
}

void MainFrame::on_board_list_selected(wxCommandEvent&) {
    const int row = board_list->GetSelection();
    if (row != wxNOT_FOUND) {
        switch_board(row);
    }
}

void MainFrame::on_board_list_key(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const int row = board_list->GetSelection();
    const bool selected = row != wxNOT_FOUND;
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && selected) {
        switch_board(row);
        // Enter leads on into the board's content, while a plain selection leaves the focus in the
        // list.
        component_list->SetFocus();
    } else if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && selected) {
        const auto [message, caption] = delete_question(*lesson, row);
        const int answer = prompter().message(this, wxString::FromUTF8(message),
                                              wxString::FromUTF8(caption),
                                              wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        // Anything but a clear yes keeps the board, and No is also the default button.
        if (answer != wxYES) {
            announce("Board deletion cancelled.");
            return;
        }
        // on_delete_board removes the lesson's current board, so the row named in the question is
        // made current first. Setting it directly avoids the view refreshes and speech of
        // switch_board for a board about to go.
        lesson->current_index = row;
        board = lesson->current_board_ptr();
        on_delete_board();
        board_list->SetFocus();
    } else if (key == WXK_UP && event.ControlDown() && selected && row > 0) {
        on_move_board(-1);
    } else if (key == WXK_DOWN && event.ControlDown() && selected) {
        // On the last row the board stays where it is and on_move_board says so.
        on_move_board(1);
    } else if (key != WXK_SPACE) {
        // Space is kept from the list: on GTK it would come back as an activation.
        event.Skip();
    }
}

}  // namespace lumora
