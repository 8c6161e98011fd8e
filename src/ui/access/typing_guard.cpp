/*
 * Decides which key presses count after something on screen has changed. Arming records the time
 * of the change and of the last key; each press is then measured against both, and a refused one
 * becomes the new last key. The first press accepted clears armed_, which lets everything after it
 * through until the next arming. The pause timer shares that flag and speaks only while it is set.
 */
#include "ui/access/typing_guard.h"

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
    arm(held_keys::display_time_now(), held_keys::latest_press_time());
}

void TypingGuard::arm(std::optional<std::uint32_t> changed_at,
                      std::optional<std::uint32_t> last_key) {
    armed_ = true;
    // Arming again drops the old sentence with its timer, so say_again_after_refused_keys has to
    // follow arm().
    if (pause_) {
        pause_->Stop();
        pause_->say = nullptr;
    }
    changed_at_ = changed_at;
    last_key_ = last_key;
}

bool TypingGuard::lets_through(const wxKeyEvent& press) {
    if (!armed_) {
        return true;
    }
    std::optional<std::uint32_t> time;
    if (press.GetTimestamp() != 0) {
        time = static_cast<std::uint32_t>(press.GetTimestamp());
    }
    return lets_through(press.GetKeyCode(), repeats_held_key(press), time);
}

bool TypingGuard::lets_through(int key_code, bool repeat, std::optional<std::uint32_t> pressed_at) {
    if (!armed_) {
        return true;
    }
    // Escape leaves the guard armed and cancels only the sentence that was waiting.
    if (key_code == WXK_ESCAPE) {
        if (pause_) {
            pause_->Stop();
        }
        return true;
    }
    if (!pressed_at) {
        pressed_at = held_keys::current_press_time();
    }
    // A key the display gave no time is taken as pressed now.
    if (!pressed_at) {
        pressed_at = held_keys::display_time_now();
    }
    bool refused = repeat;
    if (pressed_at) {
        const std::uint32_t at = *pressed_at;
        if (changed_at_ && held_keys::elapsed_ms(*changed_at_, at) < 0) {
            refused = true;
        }
        // With the last key at 4900, a press at 5300 is 400 ms later and refused; it becomes the
        // last key, so one at 6100, 800 ms on, passes.
        if (last_key_ && held_keys::elapsed_ms(*last_key_, at) < QUIET_MS) {
            refused = true;
        }
        // Moves forward only, so a press with an older time cannot shorten the wait.
        if (!last_key_ || held_keys::elapsed_ms(*last_key_, at) > 0) {
            last_key_ = at;
        }
    }
    if (refused) {
        return refuse();
    }
    armed_ = false;
    if (pause_) {
        pause_->Stop();
    }
    return true;
}

bool TypingGuard::refuse() {
    if (pause_ && pause_->say) {
        // Starting a running timer restarts it, so the sentence waits for a full quiet time after
        // the latest refused key.
        pause_->StartOnce(static_cast<int>(QUIET_MS));
    }
    return false;
}

void TypingGuard::say_again_after_refused_keys(std::function<void()> say) {
    if (!pause_) {
        pause_ = std::make_unique<PauseTimer>();
        pause_->armed = &armed_;
    }
    pause_->say = std::move(say);
}

}  // namespace lumora
