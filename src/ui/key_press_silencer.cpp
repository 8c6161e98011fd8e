#include "ui/key_press_silencer.h"

#include <wx/event.h>

namespace lumora {

KeyPressSilencer::KeyPressSilencer(Announcer& announcer) : announcer_(announcer) {
    wxEvtHandler::AddFilter(this);
}

KeyPressSilencer::~KeyPressSilencer() { wxEvtHandler::RemoveFilter(this); }

int KeyPressSilencer::FilterEvent(wxEvent& event) {
    // The char hook comes first for every key, before any handler or accelerator runs the
    // command, and even where a handler then keeps the key down event from being sent.
    if (event.GetEventType() == wxEVT_CHAR_HOOK) {
        announcer_.interrupt();
    }
    return Event_Skip;
}

}  // namespace lumora
