#pragma once
// Keys put straight into the toolkit's event queue, as the display would deliver them: every
// press and release of a burst is queued before any is handled, so the keys come faster than
// the toolkit gets idle, as they do from a braille keyboard, a text expander or a loaded
// machine. They go through the toolkit's whole key road (its key hooks, the input method, the
// focused widget) to the window's focus, whatever window the display has active.
#include <string>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace lumora::testing {

inline void put_key(wxWindow& top, guint keyval, bool press) {
    GdkDisplay* display = gdk_display_get_default();
    GdkEvent* event = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window =
        GDK_WINDOW(g_object_ref(gtk_widget_get_window(static_cast<GtkWidget*>(top.GetHandle()))));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gdk_event_put(event);
    gdk_event_free(event);
}

// Each character of `text` (ASCII letters, digits and blanks) pressed and released.
inline void put_typed(wxWindow& top, const std::string& text) {
    for (const char c : text) {
        const guint keyval = gdk_unicode_to_keyval(static_cast<guint32>(c));
        put_key(top, keyval, true);
        put_key(top, keyval, false);
    }
}

}  // namespace lumora::testing
