#pragma once
// Keys that were already coming when something new took the keyboard (a question that opened
// in mid-word, a list that took the focus from a closed editor) answer nothing: the teacher
// was typing, not answering, and may not even have heard the change yet.
#include <optional>

#include <wx/event.h>

namespace lumora {

// True when `press` is a repeat of a key held down, judged from the display's key events (the
// toolkit's own flag is left unset on GTK).
bool repeats_held_key(const wxKeyEvent& press);

class TypingGuard {
public:
    // A key counts once this long has passed with no key since the change: long enough to hear
    // the change begin, short enough not to be felt when nobody was typing. It is also longer
    // than the usual delay before a held key repeats, so the first repeat of a key held down
    // across the change is still refused.
    static constexpr double QUIET_SECONDS = 0.75;

    // The change happens now, on the injected monotonic clock. Keys held down are watched
    // from then on, if nothing watched them already.
    void arm();
    void disarm() { quiet_since_.reset(); }
    bool armed() const { return quiet_since_.has_value(); }

    // For every key press, before anything acts on it: false when the key must be dropped. A
    // dropped key restarts the quiet time, so typing that goes on stays refused; a key that
    // repeats because it is held is refused while the guard stands. The first key after a
    // quiet time ends the guard. Escape always passes: it takes the safe way out at once.
    bool lets_through(const wxKeyEvent& press);
    // The same for a press the toolkit hands over as something else (a list's activation by
    // Enter): its key code and whether it repeats a key held down.
    bool lets_through(int key_code, bool repeat);

private:
    std::optional<double> quiet_since_;
};

}  // namespace lumora
