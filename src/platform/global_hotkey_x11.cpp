// The global shortcut under X11: a passive grab of the key on the root window, on GDK's own
// connection, taken with every combination of Caps Lock and Num Lock (X matches modifiers
// exactly, so a grab without them misses the key while a lock is on). A GDK event filter takes
// the grabbed key press out of GDK's stream before any window sees it.
#include <wx/defs.h>
#ifdef __WXGTK__
#include <gdk/gdk.h>
#endif
#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)

#include <cstdint>
#include <vector>

#include <gdk/gdkx.h>
#include <wx/event.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/global_hotkey.h"

namespace lumora {

struct GlobalHotKey::Impl {
    wxEvtHandler caller;  // its pending calls die with it
    GdkDisplay* gdk_display = nullptr;
    Display* display = nullptr;
    Window root = 0;
    KeyCode keycode = 0;
    unsigned modifiers = 0;
    unsigned lock_bits = LockMask;
    std::vector<unsigned> grabbed;  // the modifier sets held now
    bool filtering = false;
    Callback callback;
    std::string failure;

    void release();
};

namespace {

constexpr unsigned KEY_MASKS =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

unsigned x_modifiers(int modifiers) {
    unsigned mask = 0;
    if (modifiers & wxMOD_CONTROL) mask |= ControlMask;
    if (modifiers & wxMOD_ALT) mask |= Mod1Mask;
    if (modifiers & wxMOD_SHIFT) mask |= ShiftMask;
    if (modifiers & wxMOD_META) mask |= Mod4Mask;
    return mask;
}

// The keysym of a letter or a digit key code; NoSymbol for any other.
KeySym key_symbol(int key_code) {
    if (key_code >= 'A' && key_code <= 'Z') return XK_a + (key_code - 'A');
    if (key_code >= 'a' && key_code <= 'z') return XK_a + (key_code - 'a');
    if (key_code >= '0' && key_code <= '9') return XK_0 + (key_code - '0');
    return NoSymbol;
}

// The modifier bit that Num Lock sets on this server, 0 when none does.
unsigned num_lock_bit(Display* display) {
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) {
        return 0;
    }
    unsigned bit = 0;
    for (int modifier = 0; modifier < 8 && num_lock != 0 && bit == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) {
                bit = 1u << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return bit;
}

GdkFilterReturn filter_key(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* impl = static_cast<GlobalHotKey::Impl*>(data);
    const auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress) {
        return GDK_FILTER_CONTINUE;
    }
    const XKeyEvent& key = event->xkey;
    const unsigned held = key.state & KEY_MASKS & ~impl->lock_bits;
    if (key.window != impl->root || key.keycode != impl->keycode || held != impl->modifiers) {
        return GDK_FILTER_CONTINUE;
    }
    // Not from inside GDK's event dispatch: the answer may open dialogs or run a loop.
    impl->caller.CallAfter([impl] {
        if (impl->callback) {
            impl->callback();
        }
    });
    return GDK_FILTER_REMOVE;
}

}  // namespace

void GlobalHotKey::Impl::release() {
    if (filtering) {
        gdk_window_remove_filter(nullptr, filter_key, this);
        filtering = false;
    }
    if (!grabbed.empty()) {
        gdk_x11_display_error_trap_push(gdk_display);
        for (unsigned variant : grabbed) {
            XUngrabKey(display, keycode, variant, root);
        }
        // Sent now: another program may ask for the key next.
        XSync(display, False);
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
        grabbed.clear();
    }
}

GlobalHotKey::GlobalHotKey() : impl_(std::make_unique<Impl>()) {}

GlobalHotKey::~GlobalHotKey() { impl_->release(); }

bool GlobalHotKey::register_key(int modifiers, int key_code, Callback callback) {
    Impl& impl = *impl_;
    impl.release();
    impl.failure.clear();
    impl.gdk_display = gdk_display_get_default();
    if (!impl.gdk_display || !GDK_IS_X11_DISPLAY(impl.gdk_display)) {
        impl.failure = "The display is not an X11 display.";
        return false;
    }
    impl.display = GDK_DISPLAY_XDISPLAY(impl.gdk_display);
    impl.root = DefaultRootWindow(impl.display);
    const KeySym symbol = key_symbol(key_code);
    impl.keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(impl.display, symbol);
    if (impl.keycode == 0) {
        impl.failure = "The key has no key code on this keyboard.";
        return false;
    }
    impl.modifiers = x_modifiers(modifiers);
    const unsigned num_lock = num_lock_bit(impl.display);
    impl.lock_bits = LockMask | num_lock;

    std::vector<unsigned> variants{impl.modifiers, impl.modifiers | LockMask};
    if (num_lock != 0) {
        variants.push_back(impl.modifiers | num_lock);
        variants.push_back(impl.modifiers | LockMask | num_lock);
    }
    gdk_x11_display_error_trap_push(impl.gdk_display);
    for (unsigned variant : variants) {
        XGrabKey(impl.display, impl.keycode, variant, impl.root, False, GrabModeAsync,
                 GrabModeAsync);
    }
    const int error = gdk_x11_display_error_trap_pop(impl.gdk_display);
    impl.grabbed = variants;
    if (error != 0) {
        // Some variants may be ours now: none may stay.
        impl.release();
        impl.failure = error == BadAccess ? "Another program holds the key combination."
                                          : "The X server refused the key grab (error " +
                                                std::to_string(error) + ").";
        return false;
    }
    impl.callback = std::move(callback);
    gdk_window_add_filter(nullptr, filter_key, &impl);
    impl.filtering = true;
    return true;
}

const std::string& GlobalHotKey::failure() const { return impl_->failure; }

}  // namespace lumora

#endif
