/*
 * Shows the given notes in one multi-line box and hands the edited text back as UTF-8. The
 * caller's string is never written to, so an edit counts only if get_notes is read before the
 * dialog is destroyed.
 */
#include "ui/dialogs/teacher_notes_dialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"

namespace lumora {

namespace {

// However small the dialog becomes, a few lines of notes stay in view.
constexpr int NOTES_LINES = 6;

}  // namespace

TeacherNotesDialog::TeacherNotesDialog(wxWindow* parent, const std::string& notes_text)
    : wxDialog(parent, wxID_ANY, "Private teacher notes", wxDefaultPosition, wxSize(680, 480)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString explanation =
        "These notes are private and never appear on the pupil-facing board.";
    sizer->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 6);
    notes = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(notes_text),
                                        wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE),
                         "Private teacher notes");
    keep_lines(notes, NOTES_LINES);
    // Proportion 1 gives the notes the spare height as the dialog grows.
    sizer->Add(notes, 1, wxEXPAND | wxBOTTOM, 8);
    add_ok_cancel(panel, sizer);
    set_rows(panel, sizer);
    fit_to_rows(*this, *panel);
    // Focus goes to the notes, so typing can start at once.
    notes->SetFocus();
}

std::string TeacherNotesDialog::get_notes() const { return notes->GetValue().utf8_string(); }

}  // namespace lumora
