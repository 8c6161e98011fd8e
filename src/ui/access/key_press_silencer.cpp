#include "ui/access/key_press_silencer.h"

#include <utility>

#include <wx/event.h>

#ifdef __WXGTK__
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#endif

namespace lumora {

std::uint32_t KeyPressSilencer::latest_input_time() {
#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        return gdk_x11_display_get_user_time(display);
    }
#endif
    return 0;
}

KeyPressSilencer::KeyPressSilencer(Announcer& announcer, InputTime input_time)
    : announcer_(announcer), input_time_(std::move(input_time)) {
    announcer_.on_speaking = [this] { speaking_after_ = input_time_(); };
    wxEvtHandler::AddFilter(this);
}

KeyPressSilencer::~KeyPressSilencer() {
    wxEvtHandler::RemoveFilter(this);
    announcer_.on_speaking = nullptr;
}

int KeyPressSilencer::FilterEvent(wxEvent& event) {
    // The char hook comes first for every key, before any handler or accelerator runs the
    // command, and even where a handler then keeps the key down event from being sent.
    if (event.GetEventType() != wxEVT_CHAR_HOOK) {
        return Event_Skip;
    }
    const auto pressed = static_cast<std::uint32_t>(static_cast<wxKeyEvent&>(event).GetTimestamp());
    // Times wrap around: compared as a signed distance. Without times every key silences.
    const bool fresh = pressed == 0 || speaking_after_ == 0 ||
                       static_cast<std::int32_t>(pressed - speaking_after_) > 0;
    if (fresh) {
        announcer_.interrupt();
    }
    return Event_Skip;
}

}  // namespace lumora
