/*
 * Builds the timer editor's rows from a TimerComponent and turns the controls back into component
 * values when apply is called. The constructor adds the rows from top to bottom to one panel, and
 * each row builder both fills its controls from the component and keeps them in members. A preset
 * button only moves the two spin controls, so its value takes the same way through apply as a
 * typed one. The members are null until their builder has run, so nothing may use a control
 * earlier.
 */
#include "ui/dialogs/timer_edit_dialog.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/pymath.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"

namespace lumora {
namespace {

using Style = TimerComponent::VisualStyle;

struct StyleEntry {
    const char* entry;
    Style style;
};

// The choice's selection index is used by apply as an index into this table, so the order here
// must stay the order in which the choices are shown.
constexpr StyleEntry STYLE_ENTRIES[] = {
    {"Sand / hourglass", Style::sand},
    {"Shrinking bar", Style::bar},
    {"Draining circle", Style::circle},
    {"Digital countdown", Style::digital},
};

constexpr int PRESET_MINUTES[] = {1, 2, 5, 10, 15, 20};
// The usual top of the minutes range, not a hard limit: a timer stored with 200 minutes gets a
// range of 0 to 200.
constexpr int MAX_MINUTES = 180;

// The spin controls take an int while durations have 64 bits. A value outside int stops at the
// nearest end instead of being changed to an unrelated number by the cast.
int as_int(std::int64_t v) {
    return static_cast<int>(clamp_value<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

bool holds(const std::vector<std::int64_t>& values, std::int64_t v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

// Rounding comes before the split so that the seconds stay within 0 to 59: 59.6 becomes 60 and
// then 1 minute 0 seconds, where splitting first could give 0 minutes 60 seconds.
MinutesSeconds remaining_minutes_seconds(const TimerComponent& timer) {
    const std::int64_t total = round_half_even(timer.current_remaining());
    return {floor_div(total, 60), floor_mod(total, 60)};
}

TimerEditDialog::TimerEditDialog(wxWindow* parent, TimerComponent& component_)
    : wxDialog(parent, wxID_ANY, "Edit timer", wxDefaultPosition, wxSize(480, 340)),
      component(component_) {
    // Read once, so the sentence built from it below states the time left at the moment of
    // opening.
    const MinutesSeconds left = remaining_minutes_seconds(component);
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, "Timer duration"), 0, wxBOTTOM, 5);
    // wxWidgets moves the Tab key through controls in the order they were created, so the order of
    // these calls is also the keyboard order.
    build_duration_row(panel, sizer);
    build_style_row(panel, sizer);
    build_preset_row(panel, sizer);
    build_alert_rows(panel, sizer);
    remaining = new wxStaticText(
        panel, wxID_ANY,
        wxString::FromUTF8("Currently remaining: " + std::to_string(left.minutes) + " minutes " +
                           std::to_string(left.seconds) +
                           " seconds. Changing duration resets the timer."));
    sizer->Add(remaining, 0, wxBOTTOM, 10);

    add_ok_cancel(panel, sizer);
    set_rows(panel, sizer);
    fit_to_rows(*this, *panel);
    minutes->SetFocus();
}

void TimerEditDialog::build_duration_row(wxWindow* panel, wxSizer* sizer) {
    // Floor division and its remainder share the duration between the two controls: 3725 seconds
    // gives 62 minutes here and 5 in the seconds control, whose range ends at 59.
    const int stored_minutes = as_int(floor_div(component.duration_seconds, 60));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, "Minutes"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // A spin control clamps its start value into its range: a longer stored timer widens the
    // range, so an untouched OK keeps its duration.
    minutes = name_control(new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                          std::max(MAX_MINUTES, stored_minutes), stored_minutes),
                           "Timer minutes");
    row->Add(minutes, 0, wxRIGHT, 10);
    row->Add(new wxStaticText(panel, wxID_ANY, "Seconds"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    seconds = name_control(new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          wxDefaultSize, wxSP_ARROW_KEYS, 0, 59,
                                          as_int(floor_mod(component.duration_seconds, 60))),
                           "Timer seconds");
    row->Add(seconds, 0);
    sizer->Add(row, 0, wxBOTTOM, 10);
}

void TimerEditDialog::build_style_row(wxWindow* panel, wxSizer* sizer) {
    visual_style = add_choice_row(panel, sizer, "Visual style", "Timer visual style", STYLE_ENTRIES,
                                  &StyleEntry::style, component.visual_style, 10);
}

void TimerEditDialog::build_preset_row(wxWindow* panel, wxSizer* sizer) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, "Presets"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    for (const int m : PRESET_MINUTES) {
        auto* button = name_control(
            new wxButton(panel, wxID_ANY, wxString::Format("%d min", m)),
            wxString::Format("Set timer to %d minutes", m));
        // The minutes are captured by value because the handler runs long after the loop variable
        // has gone, and each button must keep its own number.
        button->Bind(wxEVT_BUTTON, [this, m](wxCommandEvent&) { set_preset(m); });
        preset_buttons.push_back(button);
        row->Add(button, 0, wxRIGHT, 4);
    }
    sizer->Add(row, 0, wxBOTTOM, 10);
}

void TimerEditDialog::build_alert_rows(wxWindow* panel, wxSizer* sizer) {
    teacher_alerts = name_control(
        new wxCheckBox(panel, wxID_ANY, "Private teacher timer announcements"),
        "Private teacher timer announcements");
    teacher_alerts->SetValue(component.teacher_alerts);
    sizer->Add(teacher_alerts, 0, wxBOTTOM, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, "Announce at"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The group's label is no part of a check box's name: each says its checkpoint in full.
    const auto checkpoint = [&](const char* label, std::int64_t at) {
        auto* box = name_control(new wxCheckBox(panel, wxID_ANY, label),
                                 wxString("Announce at ") + label);
        // A box is ticked only when the stored list has exactly its number of seconds.
        box->SetValue(holds(component.alert_seconds, at));
        row->Add(box, 0, wxRIGHT, 10);
        return box;
    };
    alert_60 = checkpoint("1 minute", 60);
    alert_30 = checkpoint("30 seconds", 30);
    alert_0 = checkpoint("completion", 0);
    sizer->Add(row, 0, wxBOTTOM, 10);
}

// The seconds are cleared too, so choosing 5 minutes while the controls show 2:30 gives 5:00 and
// not 5:30. The presets lie within the minutes range, which reaches at least 180.
void TimerEditDialog::set_preset(int preset_minutes) {
    minutes->SetValue(preset_minutes);
    seconds->SetValue(0);
}

void TimerEditDialog::apply() {
    // 2 minutes 30 seconds becomes 150, and 0:00 is stored as 1 second. The product is taken in 64
    // bits because a widened minutes range can hold values whose product with 60 no longer fits an
    // int.
    component.duration_seconds =
        std::max<std::int64_t>(1, std::int64_t{minutes->GetValue()} * 60 + seconds->GetValue());
    // With nothing chosen the selection is wxNOT_FOUND, which is -1. It is raised to 0 before it
    // becomes unsigned; otherwise it would turn into a huge index and the limit below would pick
    // the last style.
    const int chosen = std::max(0, visual_style->GetSelection());
    component.visual_style =
        STYLE_ENTRIES[std::min<std::size_t>(chosen, std::size(STYLE_ENTRIES) - 1)].style;
    component.teacher_alerts = teacher_alerts->GetValue();
    // The list is built afresh, in the order 60, 30, 0: with the first and last boxes ticked it is
    // {60, 0}, and with none ticked it is empty.
    std::vector<std::int64_t> alerts;
    for (const auto& [box, at] : {std::pair{alert_60, 60}, {alert_30, 30}, {alert_0, 0}}) {
        if (box->GetValue()) {
            alerts.push_back(at);
        }
    }
    component.alert_seconds = alerts;
    // Must follow the write of the duration, or the timer would go back to its old length.
    component.reset();
}

}  // namespace lumora
