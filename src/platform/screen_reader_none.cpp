// Platforms without a speech back-end yet: no channel can be opened, so the announcer writes
// the status text only.
#if !defined(__linux__)

#include "platform/screen_reader.h"

namespace lumora::screen_reader {

namespace {
const char* const NO_SPEECH_HERE = "Speech output is not available on this platform.";
}  // namespace

struct Auto::Channel {};

Auto::Auto() {
    throw ScreenReaderError(NO_SPEECH_HERE);
}

Auto::~Auto() = default;

void Auto::output(const std::string&) {
    throw ScreenReaderError(NO_SPEECH_HERE);
}

void Auto::interrupt() {}

}  // namespace lumora::screen_reader

#endif
