#pragma once
// The value a screen reader reads from a control whose own steps are finer than the unit the
// teacher works in: a slider kept in half-percent steps is read in percent (5 for 5 percent,
// 5.5 for five and a half), while its keys keep moving it by one step.
#include <wx/window.h>

namespace lumora {

// The control's accessible value, its range and its increment become the control's value
// divided by `steps_per_unit`, and its value text that number as plain digits. Setting the
// value through the accessibility interface is multiplied back.
void report_value_in_units(wxWindow* control, double steps_per_unit);

}  // namespace lumora
