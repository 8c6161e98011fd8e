#pragma once
// What a main window keeps for the board's running timers: the poll that speaks their
// checkpoints, what has been spoken, and the system-wide key that asks for the time left.
#include <memory>

#include <wx/defs.h>
#include <wx/timer.h>

#include "platform/global_hotkey.h"
#include "services/access/timer_alerts.h"

namespace lumora {

struct TeacherTimersState {
    TimerAlertTracker timer_alerts;
    std::unique_ptr<wxTimer> teacher_timer;
    int global_timer_hotkey_id = wxID_NONE;
    std::unique_ptr<GlobalHotKey> global_hotkey;  // held for the window's life
};

}  // namespace lumora
