#pragma once
// The list of keyboard commands in one read-only text, which a screen reader reads line by
// line. It changes nothing; its one button (the standard OK) and Escape close it.
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace lumora {

// The help text: each section a heading line, then "key: description" lines; one empty line
// between sections; every line ends with a line feed.
const std::string& keyboard_help_text();

class KeyboardHelpDialog : public wxDialog {
public:
    // Leaves the focus in the text.
    explicit KeyboardHelpDialog(wxWindow* parent);

    wxTextCtrl* text = nullptr;
    wxButton* close_btn = nullptr;
};

}  // namespace lumora
