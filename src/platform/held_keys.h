#pragma once
// Tells the repeats of a key held down from new presses of it. The toolkit's repeat flag cannot
// be trusted (wxWidgets 3.2 on GTK never sets it, and GTK itself has none), so the display's
// own key events are watched, for every window of the program: a press of a key that is
// already down, with no release since, is a repeat. The X server marks exactly those presses
// in its input extension's events; where it does not, the rule is kept from the presses and
// releases themselves.
#include <cstdint>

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
