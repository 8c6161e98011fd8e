#pragma once
// The report of a lesson's integrity problems: the summary sentence above the problems, one per
// line, in a read-only text the screen reader can walk line by line.
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace lumora {

class IntegrityReportDialog : public wxDialog {
public:
    // The report text has the keyboard focus when the dialog opens; Close and Escape end it
    // with wxID_OK.
    IntegrityReportDialog(wxWindow* parent, const std::string& summary,
                          const std::string& details);

    wxTextCtrl* report = nullptr;
    wxButton* close_btn = nullptr;
};

}  // namespace lumora
