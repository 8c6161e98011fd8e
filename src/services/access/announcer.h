#pragma once
// The one path for announcements: the status text first, then speech when it is switched on
// and a speech channel could be opened.
#include <functional>
#include <memory>
#include <string>

#include "platform/screen_reader.h"

namespace lumora {

class Announcer {
public:
    using StatusCallback = std::function<void(const std::string&)>;
    using OutputFactory = std::function<std::unique_ptr<screen_reader::Output>()>;

    // Opens the speech channel once, whatever `enabled` says; a factory that throws leaves an
    // announcer that writes the status text only. Tests pass a factory of their own.
    explicit Announcer(bool enabled = true, StatusCallback status_callback = {},
                       const OutputFactory& make_output = default_output);

    bool enabled;
    StatusCallback status_callback;
    // Told just before each message goes to speech.
    std::function<void()> on_speaking;

    // Takes effect from the next announcement; the channel is neither opened nor closed.
    void set_enabled(bool value);

    // An error of the status callback reaches the caller and nothing is spoken; an error while
    // speaking is dropped, and the next message goes to the same channel.
    // Sentences queue: each is spoken after the ones before it, none cuts another off.
    void announce(const std::string& message);

    // Writes the status text only: for what the screen reader reads by itself, as the new name
    // of the focused control, which spoken too would be heard twice.
    void show(const std::string& message);

    // Silences whatever is still being spoken of earlier sentences, as a fresh key press does
    // in a screen reader; the status text is left alone. Errors are dropped.
    void interrupt();

    // The platform's automatic screen-reader output.
    static std::unique_ptr<screen_reader::Output> default_output();

private:
    std::unique_ptr<screen_reader::Output> output_;
};

}  // namespace lumora
