#pragma once
// Lets the toolkit catch up with the display. The X server first answers every request sent so
// far, so the notice that a window was mapped is already queued; then pending events and idle
// handlers run. Without the sync a map notice that arrives late marks a window that was hidden
// in the meantime as shown again.
#include <wx/app.h>
#include <wx/utils.h>

#include <gdk/gdk.h>

namespace lumora::testing {

inline void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        if (GdkDisplay* display = gdk_display_get_default()) {
            gdk_display_sync(display);
        }
        wxYield();
        wxTheApp->ProcessPendingEvents();
    }
}

}  // namespace lumora::testing
