#include "platform/held_keys.h"

#include <array>
#include <cstddef>

#include <wx/defs.h>
#ifdef __WXGTK__
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#endif
#endif

namespace lumora::held_keys {

namespace {

// Without the display's mark, a key whose release was lost (released in another program's
// window) would stay down for ever: a press counts as a repeat only while it comes within the
// display's repeat delay of the key's press before, as every repeat does.
std::uint32_t repeat_window_ms = 660 + 40 + 250;

struct Press {
    std::uint32_t keycode = 0;
    std::uint32_t time = 0;
    bool repeat = false;
};

struct State {
    std::array<bool, 256> down{};
    std::array<std::uint32_t, 256> pressed_at{};
    // The latest presses judged: the toolkit's event for a press comes after the display's.
    std::array<Press, 32> recent{};
    std::size_t next = 0;
    std::optional<std::uint32_t> latest_press;
};

State& state() {
    static State s;
    return s;
}

#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
GdkFilterReturn on_display_event(GdkXEvent* native, GdkEvent*, gpointer) {
    const auto* event = static_cast<XEvent*>(native);
    if (event->type == KeyPress || event->type == KeyRelease) {
        see({static_cast<std::uint32_t>(event->xkey.keycode),
             static_cast<std::uint32_t>(event->xkey.time), event->type == KeyPress,
             DisplayKey::Mark::none});
    } else if (event->type == GenericEvent && event->xcookie.data) {
        // GDK has fetched the cookie's data for its filters already.
        const auto* device = static_cast<const XIDeviceEvent*>(event->xcookie.data);
        if (device->evtype == XI_KeyPress || device->evtype == XI_KeyRelease) {
            const bool press = device->evtype == XI_KeyPress;
            see({static_cast<std::uint32_t>(device->detail),
                 static_cast<std::uint32_t>(device->time), press,
                 (device->flags & XIKeyRepeat) ? DisplayKey::Mark::repeat
                                               : DisplayKey::Mark::first});
        }
    }
    return GDK_FILTER_CONTINUE;
}
#endif

}  // namespace

void watch() {
#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
    static bool watching = false;
    GdkDisplay* display = gdk_display_get_default();
    if (watching || !display || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    watching = true;
    unsigned delay = 0;
    unsigned interval = 0;
    if (XkbGetAutoRepeatRate(gdk_x11_display_get_xdisplay(display), XkbUseCoreKbd, &delay,
                             &interval)) {
        repeat_window_ms = delay + interval + 250;
    }
    gdk_window_add_filter(nullptr, on_display_event, nullptr);
#endif
}

void see(const DisplayKey& key) {
    State& s = state();
    const std::size_t k = key.keycode % s.down.size();
    if (!key.press) {
        s.down[k] = false;
        return;
    }
    bool repeat = key.mark == DisplayKey::Mark::repeat;
    if (key.mark == DisplayKey::Mark::none) {
        // Times wrap around: compared as a distance.
        repeat = s.down[k] && key.time - s.pressed_at[k] <= repeat_window_ms;
    }
    s.down[k] = true;
    s.pressed_at[k] = key.time;
    s.latest_press = key.time;
    s.recent[s.next] = {key.keycode, key.time, repeat};
    s.next = (s.next + 1) % s.recent.size();
}

bool repeats(std::uint32_t keycode, std::uint32_t time) {
    for (const Press& press : state().recent) {
        if (press.keycode == keycode && press.time == time && press.keycode != 0) {
            return press.repeat;
        }
    }
    return false;
}

std::optional<std::uint32_t> latest_press_time() { return state().latest_press; }

std::optional<std::uint32_t> display_time_now() {
#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) {
        return std::nullopt;
    }
    // A window of its own, never shown, whose property changes the display stamps with its
    // time; GDK selects property changes on every window it makes.
    static GdkWindow* stamp = [display] {
        GdkWindowAttr attributes{};
        attributes.window_type = GDK_WINDOW_TEMP;
        attributes.wclass = GDK_INPUT_ONLY;
        attributes.x = -10;
        attributes.y = -10;
        attributes.width = 1;
        attributes.height = 1;
        attributes.event_mask = GDK_PROPERTY_CHANGE_MASK;
        return gdk_window_new(gdk_screen_get_root_window(gdk_display_get_default_screen(display)),
                              &attributes, GDK_WA_X | GDK_WA_Y);
    }();
    if (!stamp) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(gdk_x11_get_server_time(stamp));
#else
    return std::nullopt;
#endif
}

std::optional<std::uint32_t> current_press_time() {
    std::optional<std::uint32_t> time;
#ifdef __WXGTK__
    GdkEvent* event = gtk_get_current_event();
    if (!event) {
        return time;
    }
    if (event->type == GDK_KEY_PRESS && event->key.time != GDK_CURRENT_TIME) {
        time = event->key.time;
    }
    gdk_event_free(event);
#endif
    return time;
}

TypedKey current_typed_key() {
    TypedKey typed;
#ifdef __WXGTK__
    GdkEvent* event = gtk_get_current_event();
    if (!event) {
        return typed;
    }
    if (event->type == GDK_KEY_PRESS) {
        const GdkEventKey& key = event->key;
        const auto commands = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
        const char32_t c = gdk_keyval_to_unicode(key.keyval);
        if (key.is_modifier) {
            typed.kind = TypedKey::Kind::modifier;
        } else if (key.state & commands) {
            // A command of the text editor, never a character it types.
        } else if (key.keyval == GDK_KEY_Return || key.keyval == GDK_KEY_KP_Enter ||
                   key.keyval == GDK_KEY_ISO_Enter) {
            typed = {TypedKey::Kind::character, U'\n'};
        } else if (c >= 0x20 && c != 0x7f) {
            typed = {TypedKey::Kind::character, c};
        }
    }
    gdk_event_free(event);
#endif
    return typed;
}

}  // namespace lumora::held_keys
