// Platforms without a speech back-end yet: no channel can be opened, so the announcer writes
// the status text only.
#if !defined(__linux__)

#include "platform/screen_reader.h"

namespace lumora::screen_reader {

struct Auto::Channel {};

Auto::Auto() {
    throw ScreenReaderError("Speech output is not available on this platform.");
}

Auto::~Auto() = default;

void Auto::output(const std::string&) {
    throw ScreenReaderError("Speech output is not available on this platform.");
}

void Auto::interrupt() {}

}  // namespace lumora::screen_reader

#endif
