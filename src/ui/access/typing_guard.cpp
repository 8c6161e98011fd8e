#include "ui/access/typing_guard.h"

#include "core/sources.h"

namespace lumora {

void TypingGuard::arm() { quiet_since_ = sources().monotonic(); }

bool TypingGuard::lets_through(const wxKeyEvent& press) {
    if (!quiet_since_ || press.GetKeyCode() == WXK_ESCAPE) {
        return true;
    }
    const double now = sources().monotonic();
    if (press.IsAutoRepeat() || now - *quiet_since_ < QUIET_SECONDS) {
        quiet_since_ = now;
        return false;
    }
    quiet_since_.reset();
    return true;
}

}  // namespace lumora
