#pragma once
// A window's first size kept until the window manager has framed it. Until then the toolkit
// can report the window at its smallest size (a size request answered late on a busy machine)
// or keep the outer size when the frame becomes known, so what the window shows would depend
// on which came first.
#include <wx/gdicmn.h>
#include <wx/toplevel.h>

namespace lumora {

// The work area of the display the window opens on: its parent's, else its own, else the
// first display's.
wxRect work_area_for(const wxTopLevelWindow& window);

// Keeps the window at the client size wanted (within the work area once the frame is known)
// until it is framed and the toolkit has settled on that size; from then on the size is the
// teacher's. Lives as long as the window's handlers.
void hold_size_until_framed(wxTopLevelWindow& window, const wxSize& wanted);

}  // namespace lumora
