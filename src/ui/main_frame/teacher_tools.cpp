// Commands that serve the teacher alone and never change what pupils see.
#include "ui/main_frame/main_frame.h"

namespace lumora {

void MainFrame::on_teacher_timer_poll(wxTimerEvent&) {
    for (const std::string& message : timer_alerts.poll(*board)) {
        announce(message);
    }
}

}  // namespace lumora
