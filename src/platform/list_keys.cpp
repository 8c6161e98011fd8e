/*
 * Answers, from GTK's current event, what set off a list's activation and whether its key is held
 * down. Each call fetches the event anew; the one thing kept between calls is the last press
 * marked as passed on, which current_activation compares with its own event. A press must
 * therefore be marked before the list's activation is handled. Without GTK, the answers are fixed
 * and the other calls do nothing.
 */
#include "platform/list_keys.h"

#include <optional>

#include "platform/held_keys.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora::list_keys {

#ifdef __WXGTK__
namespace {

// A key press told apart from others by its time and key; GTK hands out copies of the event.
struct KeyPress {
    guint32 time = 0;
    guint keyval = 0;
    guint16 hardware_keycode = 0;
    bool operator==(const KeyPress&) const = default;
};

KeyPress key_press(const GdkEvent& event) {
    return {event.key.time, event.key.keyval, event.key.hardware_keycode};
}

// Not cleared after a match: the next marked press replaces it, and while empty it equals no
// press.
std::optional<KeyPress> passed_on_press;

}  // namespace
#endif

Activation current_activation() {
#ifdef __WXGTK__
    GdkEvent* event = gtk_get_current_event();
    if (!event) {
        return Activation::mouse;
    }
    Activation result = Activation::mouse;
    if (event->type == GDK_KEY_PRESS) {
        const guint key = event->key.keyval;
        // Tested before the key, so an Enter that was passed on gives passed_on, not enter.
        if (passed_on_press == key_press(*event)) {
            result = Activation::passed_on;
        } else if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
            result = Activation::enter;
        } else {
            result = Activation::other_key;
        }
    }
    // gtk_get_current_event returns a copy that the caller must free.
    gdk_event_free(event);
    return result;
#else
    return Activation::mouse;
#endif
}

bool activation_repeats() {
#ifdef __WXGTK__
    GdkEvent* event = gtk_get_current_event();
    if (!event) {
        return false;
    }
    // The type is tested first: event->key holds meaningful fields only for key events.
    const bool repeat = event->type == GDK_KEY_PRESS &&
                        held_keys::repeats(event->key.hardware_keycode, event->key.time);
    gdk_event_free(event);
    return repeat;
#else
    return false;
#endif
}

void mark_passed_on() {
#ifdef __WXGTK__
    GdkEvent* event = gtk_get_current_event();
    if (!event) {
        return;
    }
    if (event->type == GDK_KEY_PRESS) {
        passed_on_press = key_press(*event);
    }
    gdk_event_free(event);
#endif
}

void free_find_key() {
#ifdef __WXGTK__
    static const bool freed = [] {
        // Taking a reference creates the class if no tree view exists yet, so its bindings are
        // there to remove.
        gpointer tree_view_class = g_type_class_ref(GTK_TYPE_TREE_VIEW);
        GtkBindingSet* bindings = gtk_binding_set_by_class(tree_view_class);
        gtk_binding_entry_remove(bindings, GDK_KEY_f, GDK_CONTROL_MASK);
        gtk_binding_entry_remove(bindings, GDK_KEY_F, GDK_CONTROL_MASK);
        // The class stays referenced: its bindings must stay as we left them.
        return true;
    }();
    (void)freed;
#endif
}

}  // namespace lumora::list_keys
