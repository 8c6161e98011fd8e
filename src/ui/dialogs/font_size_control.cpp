#include "ui/dialogs/font_size_control.h"

#include <algorithm>

namespace lumora {

wxSpinCtrl* make_font_size_control(wxWindow* parent, int stored_size, int lo, int hi) {
    return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, std::min(lo, stored_size), std::max(hi, stored_size),
                          stored_size);
}

}  // namespace lumora
