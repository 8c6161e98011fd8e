/*
 * Turns a failed wxWidgets check into one line on the "wx" logger. Once installed, the handler
 * converts the toolkit's strings to UTF-8 and has toolkit_assertion_text join them before logging
 * at error level.
 */
#include "app/toolkit_assertions.h"

#include <wx/debug.h>
#include <wx/string.h>

#include "services/storage/app_logging.h"

namespace lumora {

namespace {

void log_assertion(const wxString& file, int line, const wxString& function,
                   const wxString& condition, const wxString& message) {
    get_logger("wx").error(toolkit_assertion_text(file.utf8_string(), line,
                                                  function.utf8_string(),
                                                  condition.utf8_string(), message.utf8_string()));
}

}  // namespace

std::string toolkit_assertion_text(const std::string& file, int line, const std::string& function,
                                   const std::string& condition, const std::string& message) {
    std::string text = "assertion \"" + condition + "\" failed in " + function + " (" + file +
                       ":" + std::to_string(line) + ")";
    // The message is optional. With "bad n" the line reads: assertion "n > 0" failed in f
    // (a.cpp:12): bad n; without one it ends at the bracket.
    if (!message.empty()) {
        text += ": " + message;
    }
    return text;
}

void install_toolkit_assertion_log() { wxSetAssertHandler(log_assertion); }

}  // namespace lumora
