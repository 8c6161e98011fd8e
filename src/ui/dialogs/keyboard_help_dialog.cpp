/*
 * Shows the help text it is given in a read-only box above a Close button, and takes no input from
 * the user.
 */
#include "ui/dialogs/keyboard_help_dialog.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"

namespace lumora {

KeyboardHelpDialog::KeyboardHelpDialog(wxWindow* parent, const std::string& help)
    : wxDialog(parent, wxID_ANY, "Keyboard commands", wxDefaultPosition, wxSize(720, 560)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(help),
                                       wxDefaultPosition, wxDefaultSize,
                                       wxTE_MULTILINE | wxTE_READONLY),
                        "Keyboard commands help",
                        "Read-only list of keyboard commands grouped by section.");
    sizer->Add(text, 1, wxEXPAND | wxALL, 10);
    describe_dialog(this, "Read-only list of keyboard commands grouped by section.");
    // No handler is bound here: wxDialog itself closes on a button with the standard OK
    // identifier, so another identifier would need one.
    close_btn = name_control(new wxButton(panel, wxID_OK, "Close"), "Close keyboard commands");
    sizer->Add(close_btn, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(sizer);
    // Measures the panel through its sizer, so the sizer has to be set by now.
    fit_to_rows(*this, *panel);
    text->SetFocus();
}

}  // namespace lumora
