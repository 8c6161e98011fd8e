// Commands that serve the teacher alone and never change what pupils see.
#include <wx/menu.h>

#include "ui/main_frame/main_frame.h"

#include "ui/presenter_console.h"

namespace lumora {

void MainFrame::on_teacher_timer_poll(wxTimerEvent&) {
    for (const std::string& message : timer_alerts.poll(*board)) {
        announce(message);
    }
    // A shown console follows the running clocks; a hidden one is brought up to date when shown.
    PresenterConsole* console = live_console(presenter_console);
    if (console && console->IsShown()) {
        console->update_lesson(*lesson);
    }
}

// The toolkit has flipped the check mark already. The order makes the change itself heard in
// both directions: the last sentence before speech stops, the first once it is back.
void MainFrame::on_toggle_sr_mode(wxCommandEvent&) {
    const bool enabled = GetMenuBar()->IsChecked(id_sr_mode);
    if (!enabled) {
        announce("Screen reader mode off.");
    }
    const bool flushed = settings->set_screen_reader_mode(enabled);
    announcer->set_enabled(enabled);
    if (enabled) {
        announce("Screen reader mode on.");
    } else {
        SetStatusText("Screen reader mode off.");
    }
    report_settings_flush(flushed);
}

}  // namespace lumora
