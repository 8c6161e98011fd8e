/*
 * Shows a summary above a scrollable report, with one button that ends the dialog with wxID_OK.
 * The text is fixed when the dialog is built, so there is nothing to read back afterwards.
 */
#include "ui/dialogs/integrity_report_dialog.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/end_dialog.h"

namespace lumora {

IntegrityReportDialog::IntegrityReportDialog(wxWindow* parent, const std::string& summary,
                                             const std::string& details)
    : wxDialog(parent, wxID_ANY, "Lesson integrity issues", wxDefaultPosition,
               wxSize(760, 520)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(summary)), 0, wxALL, 10);
    report = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(details),
                                         wxDefaultPosition, wxDefaultSize,
                                         wxTE_MULTILINE | wxTE_READONLY),
                          "Lesson integrity report");
    sizer->Add(report, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // The OK identifier makes Escape press this button too: the dialog has no Cancel.
    close_btn = name_control(new wxButton(panel, wxID_OK, "Close"), "Close integrity report");
    sizer->Add(close_btn, 0, wxALIGN_RIGHT | wxALL, 10);
    panel->SetSizer(sizer);
    fit_to_rows(*this, *panel);
    // The event is not skipped, so the dialog's built-in handling of an OK button does not run as
    // well. The button is a child of the dialog, which keeps the captured `this` valid.
    close_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { end_dialog(*this, wxID_OK); });
    // Starting in the report lets the arrow keys walk its lines at once, without a Tab from the
    // button.
    report->SetFocus();
}

}  // namespace lumora
