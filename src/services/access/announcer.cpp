#include "services/access/announcer.h"

#include <utility>

namespace lumora {

std::unique_ptr<screen_reader::Output> Announcer::default_output() {
    return std::make_unique<screen_reader::Auto>();
}

Announcer::Announcer(bool enabled_, StatusCallback status_callback_,
                     const OutputFactory& make_output)
    : enabled(enabled_), status_callback(std::move(status_callback_)) {
    // Speech is optional: whatever keeps the channel from opening leaves the status text alone.
    try {
        if (make_output) {
            output_ = make_output();
        }
    } catch (...) {
        output_.reset();
    }
}

void Announcer::set_enabled(bool value) {
    enabled = value;
}

void Announcer::announce(const std::string& message) {
    if (status_callback) {
        status_callback(message);
    }
    if (enabled && output_) {
        if (on_speaking) {
            on_speaking();
        }
        try {
            output_->output(message);
        } catch (...) {
            // A message that cannot be spoken is still in the status text.
        }
    }
}

void Announcer::show(const std::string& message) {
    if (status_callback) {
        status_callback(message);
    }
}

void Announcer::interrupt() {
    if (output_) {
        try {
            output_->interrupt();
        } catch (...) {
            // Nothing left to silence on a channel that failed.
        }
    }
}

}  // namespace lumora
