// The nudge step, and the global timer shortcut Ctrl+Alt+T that tells the time left on the
// current board's timers from any window.
#include <charconv>
#include <exception>
#include <string>

#include "platform/global_hotkey.h"
#include "services/access/timer_words.h"
#include "services/storage/app_logging.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {

namespace {

constexpr int HOTKEY_MODIFIERS = wxMOD_CONTROL | wxMOD_ALT;
constexpr int HOTKEY_KEY_CODE = 84;  // T

// General format, at most six significant digits, no trailing zeros; never the C locale's
// decimal separator, which GTK may have changed.
std::string percent_text(double fraction) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fraction * 100,
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

void MainFrame::on_set_nudge_step(double value) {
    nudge_step = value;
    announce("Nudge step set to " + percent_text(value) + " percent.");
}

void MainFrame::register_global_hotkey() {
    global_timer_hotkey_id = wxWindow::NewControlId();
    try {
        global_hotkey = std::make_unique<GlobalHotKey>();
        const bool registered = global_hotkey->register_key(HOTKEY_MODIFIERS, HOTKEY_KEY_CODE, [this] {
            wxKeyEvent event;
            on_global_timer_query(event);
        });
        if (!registered) {
            get_logger("main_frame").warning("Global timer shortcut not registered: " +
                                             global_hotkey->failure());
            SetStatusText("Global timer shortcut Ctrl+Alt+T could not be registered.");
        }
    } catch (const std::exception& error) {
        // The program starts without the key; no notice, but the reason is kept.
        get_logger("main_frame").warning(std::string("Global timer shortcut failed: ") + error.what());
    }
}

void MainFrame::on_global_timer_query(wxKeyEvent&) {
    announce(timer_query_sentence(*board, lesson->current_index + 1));
}

}  // namespace lumora
