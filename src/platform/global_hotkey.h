#pragma once
// A system-wide shortcut: it reaches the program whichever window, of this program or another,
// has the keyboard. wxGTK has no RegisterHotKey; under X11 the key is grabbed on the root
// window, and elsewhere registration fails.
#include <functional>
#include <memory>
#include <string>

namespace lumora {

class GlobalHotKey {
public:
    using Callback = std::function<void()>;

    GlobalHotKey();
    // Gives the key back.
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Takes the key: modifiers of wxMOD_CONTROL, wxMOD_ALT, wxMOD_SHIFT and wxMOD_META, and the
    // toolkit's key code of a letter or a digit ('T' is 84). The callback runs on the GUI
    // thread once the event that brought the key is handled, also while Caps Lock or Num Lock
    // is on. False when the key cannot be had (another program holds it, no X11 display);
    // failure() then says why. One key per object: registering again gives up the first.
    bool register_key(int modifiers, int key_code, Callback callback);

    // Why the last registration failed; empty after a success.
    const std::string& failure() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumora
