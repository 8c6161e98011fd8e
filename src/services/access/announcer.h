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

    // Takes effect from the next announcement; the channel is neither opened nor closed.
    void set_enabled(bool value);

    // An error of the status callback reaches the caller and nothing is spoken; an error while
    // speaking is dropped, and the next message goes to the same channel.
    void announce(const std::string& message);

    // The platform's automatic screen-reader output.
    static std::unique_ptr<screen_reader::Output> default_output();

private:
    std::unique_ptr<screen_reader::Output> output_;
};

}  // namespace lumora
