#pragma once
// The rows that the editor dialogs share: the standard OK and Cancel buttons, and a choice
// named for the screen reader behind its visible label.
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/window.h>

namespace lumora {

// Grows the dialog from the size it was made with to what the rows of its one panel need, so
// that no row is cut off (longer words, a larger system font); it never shrinks below that
// size. Called once the panel holds its sizer.
void fit_to_rows(wxDialog& dialog, wxWindow& panel);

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
