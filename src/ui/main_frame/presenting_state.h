#pragma once
// The windows a main window presents with: the pupil view and the private presenter console.
// Each is there only while it is open.
#include <wx/weakref.h>

namespace lumora {

class PresentationFrame;
class PresenterConsole;

struct PresentingState {
    // Both clear themselves when their window is destroyed.
    wxWeakRef<PresentationFrame> presentation;
    wxWeakRef<PresenterConsole> presenter_console;
};

}  // namespace lumora
