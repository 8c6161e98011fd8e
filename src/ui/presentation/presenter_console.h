#pragma once
// The teacher's private console: where the lesson stands (current and next board, the current
// board's timers, the private keys) and the current board's private notes, editable while
// presenting. Nothing of it reaches the pupil canvas. It keeps no lesson state: every refresh
// rebuilds it from the lesson passed in.
#include <functional>
#include <optional>
#include <string>

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "components/components.h"

class wxButton;
class wxTextCtrl;

namespace lumora {

class Announcer;

// The summary's lines, joined by line feeds, with no line feed after the last.
std::string presenter_summary(const Lesson& lesson);

class PresenterConsole : public wxFrame {
public:
    // The notes box's whole text as typed, and the board those notes were loaded for (null
    // before the first refresh).
    using NotesCallback = std::function<void(const std::string& notes, const BoardPtr& board)>;

    // Built hidden with empty boxes; the owner refreshes, shows and focuses it.
    explicit PresenterConsole(wxWindow* parent, NotesCallback notes_callback = {},
                              Announcer* announcer = nullptr);

    // Rewrites the summary, and the notes box unless the teacher is in it or has typed in it
    // since it was loaded: a refresh four times a second must never wipe unsaved notes.
    void update_lesson(const Lesson& lesson);

    void on_save_notes(wxCommandEvent& event);
    void on_key(wxKeyEvent& event);
    // Hands notes typed since the box was loaded to the callback as the Save button does, and
    // does nothing when the box is untouched: hiding or closing the console, or a board change,
    // never drops them.
    void keep_typed_notes();

    // Said when the console is hidden, from the main window's command or from inside it.
    static constexpr const char* HIDDEN_SENTENCE = "Private presenter console hidden.";

    NotesCallback notes_callback;
    Announcer* announcer;
    wxTextCtrl* summary;
    wxTextCtrl* notes;
    wxButton* save_button;
    // The board the notes box was last loaded for, and whether it was typed in since.
    BoardPtr notes_board;
    bool notes_edited = false;

private:
    void build_controls();
    void on_notes_typed(wxCommandEvent& event);
    void on_close(wxCloseEvent& event);
    void show_summary(std::string text);
    void rewrite_summary(const wxString& text);
    void on_summary_focus(wxFocusEvent& event);
    // Escape anywhere inside: hidden, and the teacher is back in the main window's list.
    void hide_to_parent();

    std::string shown_summary_;
    // While the summary's new focus is still to be told to screen readers: the latest text,
    // written once it has been.
    bool summary_arriving_ = false;
    std::optional<std::string> held_summary_;
};

// The console behind the reference, or null once its window is destroyed or awaiting deletion
// (its close box destroys it at the next idle time, and nothing may reach it meanwhile).
PresenterConsole* live_console(const wxWeakRef<PresenterConsole>& console);

}  // namespace lumora
