#pragma once
// The font size spin control of the editors. A spin control clamps its start value into its
// range, so a stored size outside lo..hi (auto-fit goes below and above it) widens the range
// instead: an untouched OK then writes back the size the component had. A size past what a
// spin control holds is shown as the nearest it can.
#include <cstdint>

#include <wx/spinctrl.h>
#include <wx/window.h>

#include "components/font_size_field.h"

namespace lumora {

wxSpinCtrl* make_font_size_control(wxWindow* parent, std::int64_t stored_size,
                                   int lo = SMALLEST_TEXT_SIZE, int hi = LARGEST_TEXT_SIZE);

}  // namespace lumora
