// Platforms without a system-wide shortcut of ours: registration always fails, and the program
// runs without the key.
#include <wx/defs.h>
#ifdef __WXGTK__
#include <gdk/gdk.h>
#endif
#if !(defined(__WXGTK__) && defined(GDK_WINDOWING_X11))

#include "platform/global_hotkey.h"

namespace lumora {

struct GlobalHotKey::Impl {
    std::string failure = "System-wide shortcuts are not available on this platform.";
};

GlobalHotKey::GlobalHotKey() : impl_(std::make_unique<Impl>()) {}
GlobalHotKey::~GlobalHotKey() = default;

bool GlobalHotKey::register_key(int, int, Callback) { return false; }

const std::string& GlobalHotKey::failure() const { return impl_->failure; }

}  // namespace lumora

#endif
