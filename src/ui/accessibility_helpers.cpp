#include "ui/accessibility_helpers.h"

#include <wx/cshelp.h>
#include <wx/tooltip.h>

#include "core/errors.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

#ifdef __WXGTK__
void set_accessible(GtkWidget* widget, const wxString& name, const wxString& description) {
    if (!widget) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible) {
        return;
    }
    atk_object_set_name(accessible, name.utf8_str());
    if (!description.empty()) {
        atk_object_set_description(accessible, description.utf8_str());
    }
}

// Composite controls (a multi-line text inside its scrolled window, a slider inside its box)
// take the focus on an inner widget; the screen reader reads the name of the focused one.
void name_native(wxWindow* control, const wxString& name, const wxString& description) {
    GtkWidget* outer = control->GetHandle();
    GtkWidget* inner = control->GetConnectWidget();
    set_accessible(outer, name, description);
    if (inner != outer) {
        set_accessible(inner, name, description);
    }
}
#endif

}  // namespace

wxWindow* name_control(wxWindow* control, const wxString& accessible_name,
                       const wxString& help_text) {
    if (!control) {
        throw ValueError("There is no control to name.");
    }
    control->SetName(accessible_name);
    if (!help_text.empty()) {
        control->SetHelpText(help_text);
        control->SetToolTip(help_text);
    }
#ifdef __WXGTK__
    name_native(control, accessible_name, help_text);
#endif
    return control;
}

void install_help_provider() {
    if (!wxHelpProvider::Get()) {
        wxHelpProvider::Set(new wxSimpleHelpProvider);
    }
}

}  // namespace lumora
