#include "ui/access/typing_guard.h"

#include "core/sources.h"
#include "platform/held_keys.h"

namespace lumora {

bool repeats_held_key(const wxKeyEvent& press) {
#ifdef __WXGTK__
    return held_keys::repeats(static_cast<std::uint32_t>(press.GetRawKeyFlags()),
                              static_cast<std::uint32_t>(press.GetTimestamp()));
#else
    return press.IsAutoRepeat();
#endif
}

void TypingGuard::arm() {
    held_keys::watch();
    quiet_since_ = sources().monotonic();
}

bool TypingGuard::lets_through(const wxKeyEvent& press) {
    if (!quiet_since_) {
        return true;
    }
    return lets_through(press.GetKeyCode(), repeats_held_key(press));
}

bool TypingGuard::lets_through(int key_code, bool repeat) {
    if (!quiet_since_ || key_code == WXK_ESCAPE) {
        return true;
    }
    const double now = sources().monotonic();
    if (repeat || now - *quiet_since_ < QUIET_SECONDS) {
        quiet_since_ = now;
        return false;
    }
    quiet_since_.reset();
    return true;
}

}  // namespace lumora
