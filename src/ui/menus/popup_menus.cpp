#include "ui/menus/popup_menus.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

#ifdef __WXGTK__
// Opened from the keyboard, a menu starts on its first item, as GTK's own context menus do, so
// the screen reader reads it at once; the mouse opens it with nothing selected.
bool opened_by_keyboard() {
    GdkEvent* current = gtk_get_current_event();
    const bool keyboard = current && (current->type == GDK_KEY_PRESS ||
                                      current->type == GDK_KEY_RELEASE);
    if (current) {
        gdk_event_free(current);
    }
    return keyboard;
}

gboolean select_first(gpointer data) {
    auto* menu = static_cast<GtkWidget*>(data);
    if (gtk_widget_get_mapped(menu)) {
        gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), TRUE);
    }
    g_object_unref(menu);
    return G_SOURCE_REMOVE;
}

void on_menu_shown(GtkWidget* menu, gpointer) {
    // The popup takes its grab after it is shown; a selection made before would be dropped.
    g_idle_add(select_first, g_object_ref(menu));
}
#endif

}  // namespace

void PopupMenus::show(wxWindow& owner, wxMenu& menu) {
#ifdef __WXGTK__
    gulong handler = 0;
    if (menu.m_menu && opened_by_keyboard()) {
        handler = g_signal_connect(menu.m_menu, "show", G_CALLBACK(on_menu_shown), nullptr);
    }
    owner.PopupMenu(&menu);
    if (handler) {
        g_signal_handler_disconnect(menu.m_menu, handler);
    }
#else
    owner.PopupMenu(&menu);
#endif
}

}  // namespace lumora
