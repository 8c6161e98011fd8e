// Speech through speech-dispatcher, the system speech that Orca uses. Each announcement queues
// behind the ones still being read, so every sentence of a command is heard, in order; only
// interrupt (a fresh key press) cuts our own speech short. Messages go at message priority, the
// one Orca speaks at: the daemon never interrupts a message for another, while a text-priority
// sentence would be cancelled by anything Orca says. Orca's own cancel reaches its messages only.
#if defined(__linux__)

#include <csignal>
#include <cstdlib>
#include <string>

#include <libspeechd.h>

#include "core/pytext.h"
#include "platform/screen_reader.h"

namespace lumora::screen_reader {

namespace {

SPDConnection* open_connection(std::string& error) {
    // The library writes to its socket with plain write(): a daemon that went away must give
    // an error for that message, not end the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    char* error_text = nullptr;
    // The default address follows SPEECHD_ADDRESS and XDG_RUNTIME_DIR; autospawn starts the
    // user's daemon when none runs yet.
    SPDConnection* connection =
        spd_open2("lumora", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error_text);
    if (error_text) {
        error = error_text;
        std::free(error_text);
    }
    return connection;
}

bool say(SPDConnection* connection, const std::string& text) {
    return spd_say(connection, SPD_MESSAGE, text.c_str()) >= 0;
}

}  // namespace

struct Auto::Channel {
    SPDConnection* connection = nullptr;

    ~Channel() {
        if (connection) {
            spd_close(connection);
        }
    }
};

Auto::Auto() : channel_(std::make_unique<Channel>()) {
    std::string error;
    channel_->connection = open_connection(error);
    if (!channel_->connection) {
        throw ScreenReaderError("Could not connect to speech-dispatcher" +
                                (error.empty() ? std::string(".") : ": " + error));
    }
}

Auto::~Auto() = default;

void Auto::output(const std::string& text) {
    // The protocol carries UTF-8 only; anything else would garble the daemon's reading.
    if (!text::is_valid_utf8(text)) {
        throw ScreenReaderError("The message is not valid UTF-8.");
    }
    // The daemon never answers an empty message, which would block the caller for good; there
    // is nothing to speak anyway.
    if (text.empty()) {
        return;
    }
    if (say(channel_->connection, text)) {
        return;
    }
    // The daemon may have been restarted since the last message: reconnect once and resend,
    // so speech does not fall silent for the rest of the lesson.
    std::string error;
    SPDConnection* fresh = open_connection(error);
    if (fresh) {
        spd_close(channel_->connection);
        channel_->connection = fresh;
        if (say(channel_->connection, text)) {
            return;
        }
    }
    throw ScreenReaderError("speech-dispatcher did not accept the message.");
}

void Auto::interrupt() {
    // A daemon that went away has nothing of ours left to speak.
    spd_cancel(channel_->connection);
}

}  // namespace lumora::screen_reader

#endif
