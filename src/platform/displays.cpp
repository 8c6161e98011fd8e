#include "platform/displays.h"

#include <algorithm>

#include <wx/display.h>

namespace lumora {

int SystemDisplays::count() const {
    return std::max(1, static_cast<int>(wxDisplay::GetCount()));
}

wxRect SystemDisplays::geometry(int index) const {
    if (index < 0 || static_cast<unsigned>(index) >= wxDisplay::GetCount()) {
        // No display reported: the one counted anyway is the whole screen.
        return wxRect(wxPoint(0, 0), wxGetDisplaySize());
    }
    return wxDisplay(static_cast<unsigned>(index)).GetGeometry();
}

int SystemDisplays::index_of(const wxWindow* window) const {
    if (!window) {
        return -1;
    }
    const int index = wxDisplay::GetFromWindow(window);
    return index == wxNOT_FOUND ? -1 : index;
}

}  // namespace lumora
