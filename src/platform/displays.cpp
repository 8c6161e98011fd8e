#include "platform/displays.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <wx/display.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#endif

namespace lumora {

namespace {

bool known_display(int index) {
    return index >= 0 && static_cast<unsigned>(index) < wxDisplay::GetCount();
}

#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
// The sizes of the frame the window manager says it put around the window (left, right, top,
// bottom); none when it said nothing.
std::optional<wxSize> declared_frame(GdkWindow* gdk) {
    if (!GDK_IS_X11_WINDOW(gdk)) {
        return std::nullopt;
    }
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(
        display, GDK_WINDOW_XID(gdk), XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
        False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::optional<wxSize> frame;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data) {
        // Format 32 comes as longs, whatever their size.
        const auto* sides = reinterpret_cast<const long*>(data);
        frame = wxSize(static_cast<int>(std::max(0L, sides[0]) + std::max(0L, sides[1])),
                       static_cast<int>(std::max(0L, sides[2]) + std::max(0L, sides[3])));
    }
    if (data) {
        XFree(data);
    }
    return frame;
}
#endif

}  // namespace

int SystemDisplays::count() const {
    return std::max(1, static_cast<int>(wxDisplay::GetCount()));
}

wxRect SystemDisplays::geometry(int index) const {
    if (!known_display(index)) {
        // No display reported: the one counted anyway is the whole screen.
        return wxRect(wxPoint(0, 0), wxGetDisplaySize());
    }
    return wxDisplay(static_cast<unsigned>(index)).GetGeometry();
}

wxSize SystemDisplays::pixels(int index) const {
    const wxSize logical = geometry(index).GetSize();
    const double scale =
        known_display(index) ? wxDisplay(static_cast<unsigned>(index)).GetScaleFactor() : 1.0;
    if (!(scale > 1.0)) {
        return logical;
    }
    return wxSize(static_cast<int>(std::lround(logical.x * scale)),
                  static_cast<int>(std::lround(logical.y * scale)));
}

wxRect SystemDisplays::work_area(int index) const {
    if (!known_display(index)) {
        return geometry(index);
    }
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    return area.IsEmpty() ? geometry(index) : area;
}

int SystemDisplays::index_of(const wxWindow* window) const {
    if (!window) {
        return -1;
    }
    const int index = wxDisplay::GetFromWindow(window);
    return index == wxNOT_FOUND ? -1 : index;
}

wxSize SystemDisplays::decorations(const wxWindow* window) const {
    const wxWindow* top = window ? wxGetTopLevelParent(const_cast<wxWindow*>(window)) : nullptr;
    if (!top || !top->IsShown()) {
        return wxSize(0, 0);
    }
#ifdef __WXGTK__
    // The frame the window manager put around the window, against the window itself.
    GtkWidget* widget = static_cast<GtkWidget*>(top->GetHandle());
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_visible(gdk)) {
        return wxSize(0, 0);
    }
#ifdef GDK_WINDOWING_X11
    // What the window manager declares: the outer frame's size and the window's own are
    // reported apart and may be caught between two steps of a resize.
    if (const auto declared = declared_frame(gdk)) {
        return *declared;
    }
#endif
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return wxSize(std::max(0, frame.width - gdk_window_get_width(gdk)),
                  std::max(0, frame.height - gdk_window_get_height(gdk)));
#else
    // Elsewhere the window's bars are counted with its frame: the estimate errs small.
    const wxSize outer = top->GetSize();
    const wxSize inner = top->GetClientSize();
    return wxSize(std::max(0, outer.x - inner.x), std::max(0, outer.y - inner.y));
#endif
}

}  // namespace lumora
