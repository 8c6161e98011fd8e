#pragma once
// Lets the toolkit catch up with the display. The X server first answers every request sent so
// far, so the notice that a window was mapped is already queued; then pending events and idle
// handlers run. Without the sync a map notice that arrives late marks a window that was hidden
// in the meantime as shown again.
#include <chrono>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>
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

// Runs the toolkit until GTK has laid the top-level window out at the size it asked for, the
// display's answer to the request included, and then what that size brought.
[[nodiscard]] inline bool size_applied(wxWindow& window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window.GetHandle());
    const bool applied = settled_when([&] {
        const wxSize asked = window.GetSize();
        return gtk_widget_get_allocated_width(widget) == asked.x &&
               gtk_widget_get_allocated_height(widget) == asked.y;
    });
    settle();
    return applied;
}

// Counts the events of one type that reach the program, each before its handlers run: a wait
// that sees the count sees it only once they have returned.
class EventsSeen : public wxEventFilter {
public:
    explicit EventsSeen(wxEventType type) : type_(type) { wxEvtHandler::AddFilter(this); }
    ~EventsSeen() override { wxEvtHandler::RemoveFilter(this); }
    EventsSeen(const EventsSeen&) = delete;
    EventsSeen& operator=(const EventsSeen&) = delete;
    int FilterEvent(wxEvent& event) override {
        count += event.GetEventType() == type_;
        return Event_Skip;
    }
    int count = 0;

private:
    wxEventType type_;
};

// Counts the key releases that reach the program: a key's press has been handled by then.
class Releases : public EventsSeen {
public:
    Releases() : EventsSeen(wxEVT_KEY_UP) {}
};

// Whether a key other than a modifier has come to the program from the display, whichever of
// its windows has the keyboard (a popup menu's or the menu bar's included). GTK shows each key
// to its snoopers as it starts to dispatch it, so a wait sees the flag only once the dispatch
// has returned.
class KeyPressSeen {
public:
    KeyPressSeen() {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        id_ = gtk_key_snooper_install(&KeyPressSeen::snoop, this);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    ~KeyPressSeen() {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_key_snooper_remove(id_);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    KeyPressSeen(const KeyPressSeen&) = delete;
    KeyPressSeen& operator=(const KeyPressSeen&) = delete;
    bool pressed = false;

private:
    static gint snoop(GtkWidget*, GdkEventKey* event, gpointer self) {
        if (event->type == GDK_KEY_PRESS && !event->is_modifier) {
            static_cast<KeyPressSeen*>(self)->pressed = true;
        }
        return FALSE;
    }
    guint id_ = 0;
};

// Sends the key through the display and runs the toolkit until the program has handled its
// press (a dialog or a menu it ran included), then what that queued. False when the press never
// came (the limit only ends a test that would wait for ever).
[[nodiscard]] inline bool key_handled(wxUIActionSimulator& keys, int key,
                                      int modifiers = wxMOD_NONE) {
    KeyPressSeen seen;
    keys.Char(key, modifiers);
    if (!settled_when([&] { return seen.pressed; })) {
        return false;
    }
    settle();
    return true;
}

// Moves the real pointer and runs the toolkit until the display has it there and the program
// has read what the move brought.
[[nodiscard]] inline bool pointer_moved(wxUIActionSimulator& pointer, const wxPoint& to) {
    pointer.MouseMove(to);
    if (!settled_when([&] { return wxGetMousePosition() == to; })) {
        return false;
    }
    settle();
    return true;
}

}  // namespace lumora::testing
