#pragma once
// Tells the repeats of a key held down from new presses of it. The toolkit's repeat flag cannot
// be trusted (wxWidgets 3.2 on GTK never sets it, and GTK itself has none), so the display's
// own key events are watched, for every window of the program: a press of a key that is
// already down, with no release since, is a repeat. The X server marks exactly those presses
// in its input extension's events; where it does not, the rule is kept from the presses and
// releases themselves.
#include <cstdint>
#include <optional>

namespace lumora::held_keys {

// Starts watching the display's key events, once for the program; later calls do nothing.
// Where the platform does not tell, nothing is ever taken for a repeat.
void watch();

// One key event as the display delivered it: the key's hardware code and the display's time.
// `mark` is the display's own word on whether a press repeats, where it gives one.
struct DisplayKey {
    std::uint32_t keycode = 0;
    std::uint32_t time = 0;
    bool press = true;
    enum class Mark { none, repeat, first } mark = Mark::none;
};

// Takes in one event; the watcher calls it for every key event of the display.
void see(const DisplayKey& key);

// True when the press of `keycode` at `time` (as the toolkit's key event carries them) was the
// repeat of a key held down. A press the watcher never saw is no repeat.
bool repeats(std::uint32_t keycode, std::uint32_t time);

// The display's time of the latest key press taken in, of any key in any window of the program:
// a busy program reads queued keys late, so this may be a key the program has not handled yet.
// None before the first press.
std::optional<std::uint32_t> latest_press_time();

// The display's clock now, on the scale of its key events' times (milliseconds that wrap
// around), asked of the display itself. None where the platform does not tell.
std::optional<std::uint32_t> display_time_now();

// The display's time of the key press being handled now; none when no key press is.
std::optional<std::uint32_t> current_press_time();

// How far `later` is past `earlier` on the display's clock, which wraps around: negative when
// `later` came first.
inline std::int64_t elapsed_ms(std::uint32_t earlier, std::uint32_t later) {
    return static_cast<std::int32_t>(later - earlier);
}

// What the key press being handled now types, as the keyboard layout gives it with the
// modifiers held: a character (Return a line break), a modifier alone (Shift), or anything
// else (a command with Ctrl or Alt, Tab, the arrows, Backspace). Where the platform does not
// tell, every press is taken as anything else.
struct TypedKey {
    enum class Kind { character, modifier, other } kind = Kind::other;
    char32_t character = 0;
};
TypedKey current_typed_key();

}  // namespace lumora::held_keys
