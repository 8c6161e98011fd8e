#pragma once
// The editor of a countdown timer: duration (typed or a preset), visual style and the teacher's
// private spoken checkpoints. Nothing reaches the component before `apply`, so a running timer
// runs on while it is open and after Cancel; `apply` ends by resetting it.
#include <cstdint>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "components/components.h"
#include "services/access/timer_words.h"

namespace lumora {

// The time left rounded to a whole second (a half to the even neighbour), then split.
MinutesSeconds remaining_minutes_seconds(const TimerComponent& timer);

class TimerEditDialog : public wxDialog {
public:
    // Leaves the focus on the minutes.
    TimerEditDialog(wxWindow* parent, TimerComponent& component);

    TimerComponent& component;
    wxSpinCtrl* minutes = nullptr;
    wxSpinCtrl* seconds = nullptr;
    wxChoice* visual_style = nullptr;
    wxCheckBox* teacher_alerts = nullptr;
    wxCheckBox* alert_60 = nullptr;
    wxCheckBox* alert_30 = nullptr;
    wxCheckBox* alert_0 = nullptr;
    // From 1 to 20 minutes, in their row order.
    std::vector<wxButton*> preset_buttons;
    wxStaticText* remaining = nullptr;

    // Only the two duration controls change.
    void set_preset(int preset_minutes);
    // Writes the controls into the component, then resets the timer to its new duration.
    void apply();

private:
    void build_duration_row(wxWindow* panel, wxSizer* sizer);
    void build_style_row(wxWindow* panel, wxSizer* sizer);
    void build_preset_row(wxWindow* panel, wxSizer* sizer);
    void build_alert_rows(wxWindow* panel, wxSizer* sizer);
};

}  // namespace lumora
