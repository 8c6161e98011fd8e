#pragma once
// The rows that the editor dialogs share: the standard OK and Cancel buttons, and a choice
// named for the screen reader behind its visible label.
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace lumora {

// Grows the dialog from the size it was made with to what the rows of its one panel need, so
// that no row is cut off (longer words, a larger system font), within the work area of the
// screen it opens on, and centres it over its parent. Called once the panel holds its sizer
// and every control its content. The size holds until the window manager has framed the
// dialog, whatever order the toolkit hears of the frame and of the size in.
void fit_to_rows(wxDialog& dialog, wxWindow& panel);

// Gives the panel its rows inside the toolkit's usual border.
void set_rows(wxWindow* panel, wxSizer* rows);

// A one-line field is never made lower than the toolkit draws its text in. The field's own best
// size is taken from its font at the desktop's base resolution, and under a large-text setting
// (GDK_DPI_SCALE) it comes out lower than the text, which is then cut at top and bottom.
void keep_line_height(wxTextCtrl* field);

// A multi-line text box is never made lower than this many lines of its font.
void keep_lines(wxTextCtrl* text, int lines);

// OK (the default button) and Cancel at the foot of the panel's sizer.
void add_ok_cancel(wxWindow* panel, wxSizer* sizer);

// A row of the label and a choice of the entries with the entry at `selection` chosen, added
// to the sizer with this border below it. Returns the choice.
wxChoice* add_choice_row(wxWindow* panel, wxSizer* sizer, const wxString& label,
                         const wxString& accessible_name, const std::vector<wxString>& entries,
                         int selection, int bottom_border);

// The same from a table of rows, each with its entry text and value: the row of the current
// value is chosen, the first when none holds it.
template <class Row, std::size_t N, class Value>
wxChoice* add_choice_row(wxWindow* panel, wxSizer* sizer, const wxString& label,
                         const wxString& accessible_name, const Row (&rows)[N],
                         Value Row::*value, Value current, int bottom_border) {
    std::vector<wxString> entries;
    int selection = 0;
    for (const Row& row : rows) {
        if (row.*value == current) {
            selection = static_cast<int>(entries.size());
        }
        entries.emplace_back(row.entry);
    }
    return add_choice_row(panel, sizer, label, accessible_name, entries, selection, bottom_border);
}

}  // namespace lumora
