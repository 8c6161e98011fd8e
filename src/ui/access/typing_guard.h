#pragma once
// Keys that were already coming when something new took the keyboard (a question that opened
// in mid-word, a list that took the focus from a closed editor) answer nothing: the teacher
// was typing, not answering, and may not even have heard the change yet. A busy program reads
// queued keys late and all at once, so a pause is told from the times the display stamped on
// the keys as they were pressed, never from when the program got to them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <wx/event.h>
#include <wx/timer.h>

namespace lumora {

// True when `press` is a repeat of a key held down, judged from the display's key events (the
// toolkit's own flag is left unset on GTK).
bool repeats_held_key(const wxKeyEvent& press);

class TypingGuard {
public:
    // A key counts once this long has passed with no key before it: long enough to hear the
    // change begin, short enough not to be felt when nobody was typing. It is also longer than
    // the usual delay before a held key repeats, so the first repeat of a key held down across
    // the change is still refused.
    static constexpr double QUIET_SECONDS = 0.75;
    static constexpr std::int64_t QUIET_MS = 750;

    // The change happens now. Keys pressed before it, and keys pressed less than the quiet time
    // after the key before them (the last one pressed before the change included), are refused.
    // Keys held down are watched from then on, if nothing watched them already.
    void arm();
    // The same with the display's times given: the change's, and the last key's before it.
    void arm(std::optional<std::uint32_t> changed_at, std::optional<std::uint32_t> last_key);
    void disarm() { armed_ = false; }
    bool armed() const { return armed_; }

    // For every key press, before anything acts on it: false when the key must be dropped. A
    // dropped key is the key before the next, so typing that goes on stays refused; a key that
    // repeats because it is held is refused while the guard stands. The first key after a
    // quiet time ends the guard. Escape always passes: it takes the safe way out at once.
    bool lets_through(const wxKeyEvent& press);
    // The same for a press the toolkit hands over as something else (a list's activation by
    // Enter): its key code, whether it repeats a key held down, and the display's time of it
    // (none: the key press being handled now).
    bool lets_through(int key_code, bool repeat, std::optional<std::uint32_t> pressed_at = {});

    // Called once the keys it refused have paused for the quiet time, while it still stands: the
    // screen reader's reading of what changed was cut off at each of them. Set after each arming.
    void say_again_after_refused_keys(std::function<void()> say);

private:
    struct PauseTimer : wxTimer {
        std::function<void()> say;
        const bool* armed = nullptr;
        void Notify() override {
            if (say && armed && *armed) {
                say();
            }
        }
    };

    bool refuse();

    // Made only for a guard that says something again: most guards never need a timer.
    std::unique_ptr<PauseTimer> pause_;
    bool armed_ = false;
    std::optional<std::uint32_t> changed_at_;
    std::optional<std::uint32_t> last_key_;
};

}  // namespace lumora
