#pragma once
// The screen-reader output layer: one automatic output that speaks through the running screen
// reader's speech service. Only the announcer uses it.
#include <memory>
#include <string>

#include "core/errors.h"

namespace lumora::screen_reader {

// No speech channel could be opened, or a message could not be handed over.
class ScreenReaderError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

// What the announcer needs of a speech channel: output queues the text after whatever is still
// being spoken, and returns or throws; interrupt silences what this channel still has to say.
class Output {
public:
    virtual ~Output() = default;
    virtual void output(const std::string& text) = 0;
    virtual void interrupt() {}
};

// The system speech the desktop screen reader uses (speech-dispatcher on Linux). Construction
// throws ScreenReaderError when no connection can be made; output sends the text as one message.
class Auto : public Output {
public:
    Auto();
    ~Auto() override;
    Auto(const Auto&) = delete;
    Auto& operator=(const Auto&) = delete;

    void output(const std::string& text) override;
    void interrupt() override;

private:
    struct Channel;
    std::unique_ptr<Channel> channel_;
};

}  // namespace lumora::screen_reader
