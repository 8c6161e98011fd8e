#include "ui/dialogs/size_hold.h"

#include <algorithm>
#include <memory>

#include <wx/display.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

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

    // Something that may change the frame or the size happened: the next idle looks again.
    void on_news() { stale_ = true; }

    void on_size(wxSizeEvent& event) {
        event.Skip();
        on_news();
        const wxSize client = window_.GetClientSize();
        if (holding_ && (client.x < wanted_.x || client.y < wanted_.y)) {
            request();
        }
    }

    void on_idle(wxIdleEvent& event) {
        event.Skip();
        // The frame is asked of the X server only after news of the window: asked on every
        // idle, a window no manager frames would be asked for good, at a round trip each.
        if (!holding_ || asked_ || !stale_ || !window_.IsShownOnScreen()) {
            return;
        }
        stale_ = false;
        if (displays_.decorations(&window_).y <= 0) {
            return;
        }
        const wxSize client = window_.GetClientSize();
        const wxSize fitted = fitted_size();
        if ((client.x >= fitted.x && client.y >= fitted.y) || requests_ >= MAX_SIZE_REQUESTS) {
            holding_ = false;
            return;
        }
        request();
    }

private:
    void request() {
        if (asked_ || requests_ >= MAX_SIZE_REQUESTS) {
            return;
        }
        asked_ = true;
        window_.CallAfter([hold = shared_from_this()] {
            hold->asked_ = false;
            hold->stale_ = true;
            ++hold->requests_;
            hold->window_.SetClientSize(
                larger_each(hold->window_.GetClientSize(), hold->fitted_size()));
        });
    }

    // The size wanted, within the work area once the frame is known.
    wxSize fitted_size() const {
        const wxSize room = work_area_for(window_).GetSize() - displays_.decorations(&window_);
        const wxSize least = larger_each(room, window_.GetMinClientSize());
        return {std::min(wanted_.x, least.x), std::min(wanted_.y, least.y)};
    }

    wxTopLevelWindow& window_;
    const wxSize wanted_;
    SystemDisplays displays_;
    bool holding_ = true;
    bool asked_ = false;
    bool stale_ = true;
    int requests_ = 0;
};

}  // namespace

wxRect work_area_for(const wxTopLevelWindow& window) {
    const wxWindow* over = window.GetParent() ? window.GetParent() : &window;
    const int index = wxDisplay::GetFromWindow(over);
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, index))).GetClientArea();
    return area.IsEmpty() ? wxRect(wxPoint(0, 0), wxGetDisplaySize()) : area;
}

void hold_size_until_framed(wxTopLevelWindow& window, const wxSize& wanted) {
    const auto hold = std::make_shared<SizeHold>(window, wanted);
    window.Bind(wxEVT_SIZE, [hold](wxSizeEvent& event) { hold->on_size(event); });
    window.Bind(wxEVT_IDLE, [hold](wxIdleEvent& event) { hold->on_idle(event); });
    const auto news = [hold](wxEvent& event) {
        event.Skip();
        hold->on_news();
    };
    window.Bind(wxEVT_MOVE, news);
    window.Bind(wxEVT_SHOW, news);
#ifdef __WXGTK__
    // The window manager maps, frames and moves the window on its own time, and declares the
    // frame in a property of the window: each is news for the hold.
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget) {
        return;
    }
    if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
        gdk_window_set_events(
            gdk, static_cast<GdkEventMask>(gdk_window_get_events(gdk) | GDK_PROPERTY_CHANGE_MASK |
                                           GDK_STRUCTURE_MASK));
    } else {
        gtk_widget_add_events(widget, GDK_PROPERTY_CHANGE_MASK | GDK_STRUCTURE_MASK);
    }
    const auto on_gdk_event = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        if (const auto held = static_cast<std::weak_ptr<SizeHold>*>(data)->lock()) {
            held->on_news();
        }
        return FALSE;  // the toolkit handles the event as ever
    };
    for (const char* signal : {"map-event", "configure-event", "property-notify-event"}) {
        g_signal_connect_data(
            widget, signal, G_CALLBACK(on_gdk_event), new std::weak_ptr<SizeHold>(hold),
            [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<SizeHold>*>(data); },
            GConnectFlags{});
    }
#endif
}

}  // namespace lumora
