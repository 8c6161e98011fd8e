// Commands that serve the teacher alone and never change what pupils see.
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

}  // namespace lumora
