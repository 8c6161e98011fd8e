#pragma once
// The list of keyboard commands in one read-only text, which a screen reader reads line by
// line. It changes nothing; its one button (the standard OK) and Escape close it.
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace lumora {

class KeyboardHelpDialog : public wxDialog {
public:
    // Shows the help text given; leaves the focus in the text.
    KeyboardHelpDialog(wxWindow* parent, const std::string& help);

    wxTextCtrl* text = nullptr;
    wxButton* close_btn = nullptr;
};

}  // namespace lumora
