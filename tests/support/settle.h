#pragma once
// Lets the toolkit catch up with the display. The X server first answers every request sent so
// far, so the notice that a window was mapped is already queued; then pending events and idle
// handlers run. Without the sync a map notice that arrives late marks a window that was hidden
// in the meantime as shown again.
#include <chrono>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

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

// Runs the toolkit until the window has the keyboard focus as the display sees it: its window
// active and the focus delivered to it. wxWindow::FindFocus names a window as soon as it asked
// for the focus, so a focus event still on its way could move the focus after a test looked.
// False when the focus never came (the limit only ends a test that would wait for ever).
inline bool focus_reached(wxWindow* window) {
    // A control may take the focus in a widget inside its own (a list box in its tree view).
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    const auto has_it = [widget] {
        GtkWidget* top = gtk_widget_get_toplevel(widget);
        if (!GTK_IS_WINDOW(top) || !gtk_window_has_toplevel_focus(GTK_WINDOW(top))) {
            return false;
        }
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
        return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!has_it() || wxWindow::FindFocus() != window) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        settle(1);
        wxMilliSleep(1);
    }
    return true;
}

// Runs the toolkit until the condition holds, as the event it waits for arrives; false when it
// never did (the limit only ends a test that would wait for ever).
template <class Condition>
bool settled_when(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        settle(1);
        wxMilliSleep(1);
    }
    return true;
}

// Counts the key releases that reach the program: a key's press has been handled by then.
class Releases : public wxEventFilter {
public:
    Releases() { wxEvtHandler::AddFilter(this); }
    ~Releases() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        count += event.GetEventType() == wxEVT_KEY_UP;
        return Event_Skip;
    }
    int count = 0;
};

}  // namespace lumora::testing
