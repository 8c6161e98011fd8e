/*
 * Holds a window at the client size asked for until its frame has appeared, since framing can take
 * some of that size away. Size and idle events drive one `SizeHold`: either can queue a resize,
 * and the idle handler decides when the hold is over.
 */
#include "ui/dialogs/size_hold.h"

#include <algorithm>
#include <memory>

#include <wx/display.h>

#include "platform/displays.h"

namespace lumora {

namespace {

// A window manager that will not give the size asked for is asked no more than this.
constexpr int MAX_SIZE_REQUESTS = 4;

wxSize larger_each(const wxSize& a, const wxSize& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

class SizeHold : public std::enable_shared_from_this<SizeHold> {
public:
    SizeHold(wxTopLevelWindow& window, const wxSize& wanted) : window_(window), wanted_(wanted) {}

    void on_size(wxSizeEvent& event) {
        // Skipping passes the event on, so the window still lays out its content for the new size.
        event.Skip();
        const wxSize client = window_.GetClientSize();
        if (holding_ && (client.x < wanted_.x || client.y < wanted_.y)) {
            request();
        }
    }

    void on_idle(wxIdleEvent& event) {
        event.Skip();
        // While the frame's height is zero nothing is judged, because the work area left for the
        // client is not yet known.
        if (!holding_ || asked_ || !window_.IsShownOnScreen() ||
            displays_.decorations(&window_).y <= 0) {
            return;
        }
        const wxSize client = window_.GetClientSize();
        const wxSize fitted = fitted_size();
        // Measured against the fitted size: a wanted size too big for the screen could never be
        // reached.
        if ((client.x >= fitted.x && client.y >= fitted.y) || requests_ >= MAX_SIZE_REQUESTS) {
            holding_ = false;
            return;
        }
        request();
    }

private:
    void request() {
        // One request at a time, so a burst of size events queues a single resize.
        if (asked_ || requests_ >= MAX_SIZE_REQUESTS) {
            return;
        }
        asked_ = true;
        // Deferred so that the window is not resized from inside its own size event. The captured
        // pointer keeps the hold alive until the call runs.
        window_.CallAfter([hold = shared_from_this()] {
            hold->asked_ = false;
            ++hold->requests_;
            hold->window_.SetClientSize(
                larger_each(hold->window_.GetClientSize(), hold->fitted_size()));
        });
    }

    // The size wanted, within the work area once the frame is known.
    wxSize fitted_size() const {
        const wxSize room = work_area_for(window_).GetSize() - displays_.decorations(&window_);
        // The window's own minimum wins over a smaller room, as SetClientSize could not go below
        // it.
        const wxSize least = larger_each(room, window_.GetMinClientSize());
        return {std::min(wanted_.x, least.x), std::min(wanted_.y, least.y)};
    }

    wxTopLevelWindow& window_;
    const wxSize wanted_;
    SystemDisplays displays_;
    bool holding_ = true;
    bool asked_ = false;
    int requests_ = 0;
};

}  // namespace

wxRect work_area_for(const wxTopLevelWindow& window) {
    // A dialog not yet placed says little about its screen, so its parent decides.
    const wxWindow* over = window.GetParent() ? window.GetParent() : &window;
    const int index = wxDisplay::GetFromWindow(over);
    // The index is -1 when the window is on no display; the first display is used then.
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, index))).GetClientArea();
    return area.IsEmpty() ? wxRect(wxPoint(0, 0), wxGetDisplaySize()) : area;
}

void hold_size_until_framed(wxTopLevelWindow& window, const wxSize& wanted) {
    const auto hold = std::make_shared<SizeHold>(window, wanted);
    // Both handlers share ownership of the hold, and they only pass events on once it has ended.
    window.Bind(wxEVT_SIZE, [hold](wxSizeEvent& event) { hold->on_size(event); });
    window.Bind(wxEVT_IDLE, [hold](wxIdleEvent& event) { hold->on_idle(event); });
}

}  // namespace lumora
