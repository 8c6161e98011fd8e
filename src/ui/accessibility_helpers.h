#pragma once
// Explicit accessible names for controls: a label beside a control is not reliably read as its
// name by every screen reader, so every focusable control in our dialogs is named directly.
#include <wx/string.h>
#include <wx/window.h>

namespace lumora {

// Sets the control's name, and when help_text is not empty its help text and tooltip; on GTK
// the native widget's accessible name and description too, which wxWidgets does not pass on.
// Returns the control so the call can wrap the expression that creates it.
wxWindow* name_control(wxWindow* control, const wxString& accessible_name,
                       const wxString& help_text = wxString());

template <typename Control>
Control* name_control(Control* control, const wxString& accessible_name,
                      const wxString& help_text = wxString()) {
    name_control(static_cast<wxWindow*>(control), accessible_name, help_text);
    return control;
}

// Help texts are kept only while a help provider is installed; the program installs one at
// start. Does nothing when one is installed already.
void install_help_provider();

}  // namespace lumora
