#pragma once
// Keys typed on a busy machine, as the display server stamps them. DisplayTyping sends keys
// through XTest on a connection of its own, the server holding each key back for the time
// asked before it takes it in, so the keys carry the display's times of a teacher's typing
// whatever the program is doing; BusyMainThread holds the program's own thread busy a second
// at a time meanwhile, as a loaded machine does, so it reads the keys late and in bunches.
// What is judged is the keys' own times, which KeyTimes reads back as the program got them.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's short names that the test framework and the toolkit use for their own.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always

namespace lumora::testing {

class DisplayTyping {
public:
    DisplayTyping() : display_(XOpenDisplay(nullptr)) {}
    ~DisplayTyping() {
        if (display_) {
            // Every key held back is taken in before the connection goes.
            XSync(display_, 0);
            XCloseDisplay(display_);
        }
    }
    DisplayTyping(const DisplayTyping&) = delete;
    DisplayTyping& operator=(const DisplayTyping&) = delete;

    bool ready() const { return display_ != nullptr; }

    // A press of the key and its release, the press `after_ms` after the key sent before.
    void key(KeySym sym, unsigned after_ms = 0, bool shift = false) {
        const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (shift) {
            XTestFakeKeyEvent(display_, shift_code, 1, after_ms);
            after_ms = 0;
        }
        XTestFakeKeyEvent(display_, code, 1, after_ms);
        XTestFakeKeyEvent(display_, code, 0, 0);
        if (shift) {
            XTestFakeKeyEvent(display_, shift_code, 0, 0);
        }
        XFlush(display_);
    }

    // Each character of `text` (letters, digits, blanks, full stops and commas), `gap_ms`
    // apart, the first `first_ms` after the key sent before.
    void type(const std::string& text, unsigned gap_ms, unsigned first_ms) {
        unsigned after = first_ms;
        for (const char c : text) {
            KeySym sym = static_cast<unsigned char>(c);
            if (c == ' ') {
                sym = XK_space;
            } else if (c == '.') {
                sym = XK_period;
            } else if (c == ',') {
                sym = XK_comma;
            }
            const bool capital = c >= 'A' && c <= 'Z';
            key(capital ? static_cast<KeySym>(c - 'A' + 'a') : sym, after, capital);
            after = gap_ms;
        }
    }

private:
    Display* display_;
};

class BusyMainThread : public wxTimer {
public:
    explicit BusyMainThread(int busy_ms = 1000, int free_ms = 150)
        : busy_ms_(busy_ms), free_ms_(free_ms) {
        StartOnce(free_ms_);
    }
    ~BusyMainThread() override { Stop(); }
    void Notify() override {
        wxMilliSleep(static_cast<unsigned long>(busy_ms_));
        ++stalls;
        StartOnce(free_ms_);
    }
    int stalls = 0;

private:
    int busy_ms_;
    int free_ms_;
};

// Every key the program took in, in the order handled, with the display's time of its release,
// which comes with its press (a list takes Return as its activation, past the key hook, but
// every key's release reaches the focused window).
class KeyTimes : public wxEventFilter {
public:
    struct Key {
        int code;
        std::uint32_t released;
    };
    KeyTimes() { wxEvtHandler::AddFilter(this); }
    ~KeyTimes() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP) {
            const auto& key = static_cast<wxKeyEvent&>(event);
            keys.push_back({key.GetKeyCode(), static_cast<std::uint32_t>(key.GetTimestamp())});
        }
        return Event_Skip;
    }
    // How long after the key before it each key came, by the display's times, in ms.
    std::vector<std::int64_t> gaps() const {
        std::vector<std::int64_t> found;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            found.push_back(static_cast<std::int32_t>(keys[i].released - keys[i - 1].released));
        }
        return found;
    }
    std::vector<Key> keys;
};

}  // namespace lumora::testing
