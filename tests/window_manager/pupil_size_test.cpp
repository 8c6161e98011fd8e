// Under a window manager, F5 on the only display shows the pupil window maximised beneath its
// title bar, inside the part of the screen the desktop's panels leave: a text fitted and
// checked while the pupil window was hidden must still fit there.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {
namespace {

// A desktop panel along the top of the screen: a dock window whose strut the window manager
// takes off the work area while it is mapped.
class TopPanel {
public:
    explicit TopPanel(int height) : display_(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())) {
        const int width = DisplayWidth(display_, DefaultScreen(display_));
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, 0);
        const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                        12);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
        XMapWindow(display_, window_);
        XFlush(display_);
    }
    ~TopPanel() {
        XDestroyWindow(display_, window_);
        XFlush(display_);
    }
    TopPanel(const TopPanel&) = delete;
    TopPanel& operator=(const TopPanel&) = delete;

private:
    Display* display_;
    Window window_;
};

wxRect work_area() { return wxDisplay(0u).GetClientArea(); }

// Whether the window manager has put its frame (title bar, borders) around the window.
bool framed(wxWindow& window) {
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window.GetHandle()));
    if (!gdk || !gdk_window_is_visible(gdk)) {
        return false;
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return frame.height > gdk_window_get_height(gdk);
}

struct PupilSizeTest : MainFrameTest {};

TEST_F(PupilSizeTest, ATextFittedAndCheckedWhileHiddenFitsWhenPresented) {
    struct Case {
        const char* what;
        int panel;
    };
    const Case cases[] = {{"title bar only", 0}, {"title bar and a top panel", 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TopPanel> panel;
        if (c.panel > 0) {
            panel = std::make_unique<TopPanel>(c.panel);
        }
        const wxRect screen = wxDisplay(0u).GetGeometry();
        ASSERT_TRUE(settled_when([&] { return work_area().height == screen.height - c.panel; }));
        auto text = std::make_shared<TextComponent>(
            "Fractions of a whole: halves, thirds and quarters of shapes and numbers",
            Fields{{"x", 0.05}, {"y", 0.3}, {"width", 0.9}, {"height", 0.4}, {"wrap_mode", "wrap"}});
        auto& f = frame_with({text});
        // The teacher's window has its title bar once the window manager has framed it.
        ASSERT_TRUE(settled_when([&] { return framed(f); }));
        select_rows(f, {0});
        run_command(f, "Maximum text size that fits");
        run_command(f, "Check board visibility");
        const wxSize hidden = f.analysis_surface().size;
        ASSERT_EQ(spoken->back(), "Board visibility check: everything fits on screen.")
            << spoken->front() << " at " << hidden.x << "x" << hidden.y;

        run_command(f, "Show / bring forward pupil view");
        PresentationFrame& pupil = *f.presentation;
        // Maximised: its frame fills the work area and the canvas has been laid out in it.
        ASSERT_TRUE(settled_when([&] {
            const auto box = canvas_box(pupil.GetClientSize(), false);
            return pupil.IsShownOnScreen() && pupil.IsMaximized() &&
                   pupil.GetSize() == work_area().GetSize() && box &&
                   pupil.canvas->GetClientSize() == box->GetSize();
        })) << pupil.GetSize().x << "x" << pupil.GetSize().y;
        const wxSize shown = pupil.canvas->GetClientSize();
        EXPECT_LT(shown.y, screen.height - c.panel);
        EXPECT_LE(hidden.x, shown.x);
        EXPECT_LE(hidden.y, shown.y);
        run_command(f, "Check board visibility");
        EXPECT_EQ(spoken->back(), "Board visibility check: everything fits on screen.");

        // Hidden again, the size it really had is the one measured.
        run_command(f, "Hide pupil view");
        settle();
        EXPECT_EQ(f.analysis_surface().size, shown);
        TearDown();
        spoken->clear();
    }
}

}  // namespace
}  // namespace lumora::testing
