/*
 * Makes a spin control whose range stretches to hold the stored size: limits of 10 and 100 with a
 * stored 120 give 10 to 120.
 */
#include "ui/dialogs/font_size_control.h"

#include <algorithm>
#include <limits>

#include "core/pymath.h"

namespace lumora {

wxSpinCtrl* make_font_size_control(wxWindow* parent, std::int64_t stored, int lo, int hi) {
    // Clamped before the cast, because an int cannot hold every 64-bit size.
    const auto stored_size = static_cast<int>(clamp_value<std::int64_t>(
        stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, std::min(lo, stored_size), std::max(hi, stored_size),
                          stored_size);
}

}  // namespace lumora
