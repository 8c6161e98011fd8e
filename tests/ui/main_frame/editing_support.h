#pragma once
// Shared by the editing-flow tests.
#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace lumora::testing {

// Whether the window's own keyboard focus is on the control (or one of its inner parts). The
// window's focus widget is read, not the display's active window, which another test process
// on the shared display may hold.
inline bool focus_within_window_on(wxTopLevelWindow& window, wxWindow* control) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.GetHandle()));
    GtkWidget* target = control->GetHandle();
    return focus && (focus == target || gtk_widget_is_ancestor(focus, target));
}

}  // namespace lumora::testing
