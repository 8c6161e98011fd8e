#pragma once
// The private teacher notes of one board, edited as free text. The caller shows it modally,
// reads get_notes after OK, and destroys it.
#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

namespace lumora {

class TeacherNotesDialog : public wxDialog {
public:
    TeacherNotesDialog(wxWindow* parent, const std::string& notes_text);

    // The text as the control holds it: untrimmed, line breaks as the control gives them.
    std::string get_notes() const;

    wxTextCtrl* notes = nullptr;
};

}  // namespace lumora
