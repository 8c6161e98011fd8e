#include "ui/presentation/presenter_console.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "components/visit.h"
#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

std::string timer_line(std::size_t number, const TimerComponent& timer) {
    return "Timer " + std::to_string(number) + ": " +
           digital_timer_text(std::max(0.0, timer.current_remaining())) + ", " +
           (timer.running ? "running" : "paused") + ", style " +
           std::string(timer.visual_style_text()) + ".";
}

// The stretch replaced with the caret left where it is. The toolkit's own replacement puts the
// caret at the stretch and then after the new text, and a screen reader that reads those moves
// late, after the teacher has tabbed into the summary, takes them for the focus arriving and
// then says nothing when the focus does arrive.
void replace_leaving_caret(wxTextCtrl& box, long from, long to, const wxString& text) {
#ifdef __WXGTK__
    if (GtkTextBuffer* buffer = buffer_of(box)) {
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<int>(from));
        gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<int>(to));
        gtk_text_buffer_delete(buffer, &start, &end);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        gtk_text_buffer_insert(buffer, &start, utf8.data(), static_cast<int>(utf8.length()));
        return;
    }
#endif
    box.Replace(from, to, text);
}

}  // namespace

std::string presenter_summary(const Lesson& lesson) {
    const Board& board = lesson.current_board();
    const auto index = static_cast<std::size_t>(lesson.current_index);
    const std::size_t count = lesson.boards.size();
    const std::string next = index + 1 < count ? lesson.boards[index + 1]->name : "No next board";
    std::string text = "Current board: " + std::to_string(index + 1) + " of " +
                       std::to_string(count) + " - " + board.name + "\nNext board: " + next +
                       "\n\nTimers:\n";
    std::size_t timers = 0;
    for (const ComponentPtr& component : board.components) {
        if (const auto* timer = as_kind<TimerComponent>(component.get())) {
            text += timer_line(++timers, *timer) + "\n";
        }
    }
    if (timers == 0) {
        text += "No timers on this board.\n";
    }
    return text +
           "\nCtrl+Alt+T reports remaining timer time globally. F7 gives private summary; F8 "
           "describes pupil view.";
}

PresenterConsole::PresenterConsole(wxWindow* parent, NotesCallback notes_callback,
                                   Announcer* announcer)
    : wxFrame(parent, wxID_ANY, "Presenter Console", wxDefaultPosition, wxSize(680, 620)),
      notes_callback(std::move(notes_callback)),
      announcer(announcer),
      summary(nullptr),
      notes(nullptr),
      save_button(nullptr) {
    build_controls();
    save_button->Bind(wxEVT_BUTTON, &PresenterConsole::on_save_notes, this);
    Bind(wxEVT_CHAR_HOOK, &PresenterConsole::on_key, this);
    summary->Bind(wxEVT_CHAR_HOOK, &PresenterConsole::on_key, this);
    notes->Bind(wxEVT_CHAR_HOOK, &PresenterConsole::on_key, this);
    notes->Bind(wxEVT_TEXT, &PresenterConsole::on_notes_typed, this);
    summary->Bind(wxEVT_SET_FOCUS, &PresenterConsole::on_summary_focus, this);
    Bind(wxEVT_CLOSE_WINDOW, &PresenterConsole::on_close, this);
}

void PresenterConsole::build_controls() {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, "Presenter information"), 0,
               wxLEFT | wxRIGHT | wxTOP, 10);
    summary = name_control(new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                          wxTE_MULTILINE | wxTE_READONLY),
                           "Private presenter information");
    sizer->Add(summary, 1, wxEXPAND | wxALL, 10);
    sizer->Add(new wxStaticText(panel, wxID_ANY,
                                "Private teacher notes - editable while presenting"),
               0, wxLEFT | wxRIGHT, 10);
    notes = name_control(new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                        wxTE_MULTILINE),
                         "Private teacher notes");
    notes->SetMinSize(wxSize(-1, 140));
    sizer->Add(notes, 0, wxEXPAND | wxALL, 10);
    save_button = name_control(new wxButton(panel, wxID_ANY, "Save private notes"),
                               "Save private teacher notes");
    sizer->Add(save_button, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(sizer);
}

void PresenterConsole::update_lesson(const Lesson& lesson) {
    std::string text = presenter_summary(lesson);
    if (summary_arriving_) {
        held_summary_ = std::move(text);
    } else {
        show_summary(std::move(text));
    }
    if (notes->HasFocus() || notes_edited) {
        return;
    }
    notes_board = lesson.current_board_ptr();
    const wxString stored = wxString::FromUTF8(notes_board->teacher_notes);
    if (notes->GetValue() != stored) {
        notes->ChangeValue(stored);
    }
}

void PresenterConsole::show_summary(std::string text) {
    if (text != shown_summary_) {
        rewrite_summary(wxString::FromUTF8(text));
        shown_summary_ = std::move(text);
    }
}

// The toolkit tells screen readers of a new focus only once the program is idle, and a rewrite
// of a stretch before the caret moves the caret: a screen reader that hears of the caret first
// takes the summary for focused already and says nothing when the focus arrives (Shift+Tab
// into the summary as a running timer ticks). Rewrites wait for the program's own idle calls,
// which come after the toolkit's.
void PresenterConsole::on_summary_focus(wxFocusEvent& event) {
    event.Skip();
    if (summary_arriving_) {
        return;
    }
    summary_arriving_ = true;
    CallAfter([this] {
        summary_arriving_ = false;
        if (held_summary_) {
            std::string text = std::move(*held_summary_);
            held_summary_.reset();
            show_summary(std::move(text));
        }
    });
}

// A running timer changes a few characters a second while the teacher reads line by line:
// only the changed stretch is replaced, and the caret is put back on its line and column, so
// the reader is never thrown back to the first line.
void PresenterConsole::rewrite_summary(const wxString& text) {
    const wxString shown = summary->GetValue();
    std::size_t prefix = 0;
    const std::size_t shortest = std::min(shown.length(), text.length());
    while (prefix < shortest && shown[prefix] == text[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < shortest - prefix &&
           shown[shown.length() - 1 - suffix] == text[text.length() - 1 - suffix]) {
        ++suffix;
    }
    long column = 0;
    long line = 0;
    const bool placed = summary->PositionToXY(summary->GetInsertionPoint(), &column, &line);
    replace_leaving_caret(*summary, static_cast<long>(prefix),
                          static_cast<long>(shown.length() - suffix),
                          text.Mid(prefix, text.length() - prefix - suffix));
    long wanted = 0;
    if (placed) {
        line = std::min(line, static_cast<long>(summary->GetNumberOfLines()) - 1);
        column = std::min(column, static_cast<long>(summary->GetLineLength(line)));
        wanted = std::max(0L, summary->XYToPosition(column, line));
    }
    // Moved only where the new text moved it: each move is heard of as the caret's.
    if (summary->GetInsertionPoint() != wanted) {
        summary->SetInsertionPoint(wanted);
    }
}

void PresenterConsole::on_notes_typed(wxCommandEvent& event) {
    notes_edited = true;
    event.Skip();
}

void PresenterConsole::on_save_notes(wxCommandEvent&) {
    if (!notes_callback) {
        return;
    }
    notes_callback(notes->GetValue().utf8_string(), notes_board);
    notes_edited = false;
}

void PresenterConsole::keep_typed_notes() {
    if (notes_edited && notes_callback) {
        notes_callback(notes->GetValue().utf8_string(), notes_board);
        notes_edited = false;
    }
}

// The close box destroys the console, and the box's text with it.
void PresenterConsole::on_close(wxCloseEvent& event) {
    keep_typed_notes();
    event.Skip();
}

void PresenterConsole::on_key(wxKeyEvent& event) {
    // F6 shows the console from the main window, and the sentence that follows offers it here
    // too for hiding it again.
    const bool f6 = event.GetKeyCode() == WXK_F6 && event.GetModifiers() == wxMOD_NONE;
    if (event.GetKeyCode() != WXK_ESCAPE && !f6) {
        event.Skip();
        return;
    }
    hide_to_parent();
}

void PresenterConsole::hide_to_parent() {
    keep_typed_notes();
    Hide();
    if (wxWindow* parent = GetParent()) {
        parent->Raise();
        const auto* main = dynamic_cast<MainFrame*>(parent);
        if (main && main->component_list) {
            main->component_list->SetFocus();
        }
    }
    if (announcer) {
        announcer->announce(HIDDEN_SENTENCE);
    }
}

PresenterConsole* live_console(const wxWeakRef<PresenterConsole>& console) {
    PresenterConsole* window = console.get();
    if (!window || window->IsBeingDeleted()) {
        return nullptr;
    }
    // A closed frame waits in the application's list until the next idle time.
    return wxTheApp && wxTheApp->IsScheduledForDestruction(window) ? nullptr : window;
}

}  // namespace lumora
