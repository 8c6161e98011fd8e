/*
 * Gives the GTK widget behind a status bar the status bar role when it is built, and copies the
 * text of field 0 into its accessible name after each text update. On other platforms it adds
 * nothing to wxStatusBar.
 */
#include "ui/accessible_status_bar.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

#ifdef __WXGTK__
AtkObject* accessible_of(wxWindow* window) {
    GtkWidget* widget = window->GetHandle();
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}
#endif

}  // namespace

AccessibleStatusBar::AccessibleStatusBar(wxWindow* parent, wxWindowID id, long style,
                                         const wxString& name)
    : wxStatusBar(parent, id, style, name) {
#ifdef __WXGTK__
    if (AtkObject* accessible = accessible_of(this)) {
        atk_object_set_role(accessible, ATK_ROLE_STATUSBAR);
    }
#endif
}

void AccessibleStatusBar::DoUpdateStatusText(int number) {
    wxStatusBar::DoUpdateStatusText(number);
#ifdef __WXGTK__
    // A change in another field leaves the name as it was.
    if (number == 0) {
        if (AtkObject* accessible = accessible_of(this)) {
            atk_object_set_name(accessible, GetStatusText(0).utf8_str());
        }
    }
#endif
}

}  // namespace lumora
