#pragma once
// Explicit accessible names for controls: a label beside a control is not reliably read as its
// name by every screen reader, so every focusable control in our dialogs is named directly.
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/string.h>
#include <wx/toplevel.h>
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

// What a screen reader announces a dialog as when it opens: a question that needs an answer is
// an alert, anything else a dialog.
enum class DialogRole { dialog, alert };

// Gives the dialog its role. The screen reader reads a dialog's texts that label no control
// as it opens, so an explanation shown in the dialog needs nothing more. Returns the dialog.
wxTopLevelWindow* set_dialog_role(wxTopLevelWindow* dialog, DialogRole role = DialogRole::dialog);

// Gives the dialog its role and, for an explanation the dialog does not show as text, that
// explanation as its accessible description, which the screen reader reads as it opens. A shown
// text given here too would be heard twice. Returns the dialog.
wxTopLevelWindow* describe_dialog(wxTopLevelWindow* dialog, const wxString& description,
                                  DialogRole role = DialogRole::dialog);

// Mends, once for the whole program, what the toolkit gives every dialog window: the dialog
// role instead of a plain window's, and for a message box the caption the program gave it as
// its name instead of its kind ("Warning", "Question"); and for a text entry reached by Tab,
// its focus reported before its selected text, so that its name and role are read.
void install_dialog_accessibility();

// A menu item reads what the program's label says and answers no other key: the toolkit gives
// an item with a stock id and no key of its own the stock key (Exit would read "Exit Ctrl+Q"
// and quit on it). Returns the item.
wxMenuItem* keep_label_as_given(wxMenuItem* item);

// A popup menu's accessible name, read as it opens: whose actions it holds. The toolkit gives a
// menu none. Returns the menu.
wxMenu& name_menu(wxMenu& menu, const wxString& accessible_name);

// Help texts are kept only while a help provider is installed; the program installs one at
// start. Does nothing when one is installed already.
void install_help_provider();

}  // namespace lumora
