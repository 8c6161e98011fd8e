// The main window's first size on a small screen: a program process of its own on a screen of
// that size, framed by a window manager, opens the window with its frame inside the work area.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>

#include "platform/displays.h"
#include "support/main_frame_fixture.h"
#include "support/run_command.h"
#include "support/settle.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// The window with its frame, in screen coordinates; empty until the window manager framed it
// at the window's own size (caught between two steps of a resize, the frame is smaller). On a
// busy machine the manager can declare its frame while the window is still the pixel or two
// it was made at, smaller than the toolkit lets it be: that is not yet the window's size.
wxRect framed_rect(wxWindow& window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window.GetHandle());
    GdkWindow* gdk = gtk_widget_get_window(widget);
    SystemDisplays displays;
    if (!gdk || !window.IsShownOnScreen() || displays.decorations(&window).y <= 0) {
        return {};
    }
    GtkRequisition least{};
    gtk_widget_get_preferred_size(widget, &least, nullptr);
    if (gdk_window_get_width(gdk) < least.width || gdk_window_get_height(gdk) < least.height) {
        return {};
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    if (frame.width < gdk_window_get_width(gdk) || frame.height < gdk_window_get_height(gdk)) {
        return {};
    }
    return {frame.x, frame.y, frame.width, frame.height};
}

// The child's side: the program's main window as it starts; "@@ " with the framed window's
// rectangle and the work area.
int show_main_window() {
    MainFrameSeams seams;
    seams.prompter = std::make_shared<ScriptedPrompter>();
    seams.popup_menus = std::make_shared<FakePopupMenus>();
    seams.speech_output = [] {
        return std::make_unique<RecordedSpeech>(std::make_shared<std::vector<std::string>>());
    };
    auto* frame = new TestMainFrame(std::move(seams));
    frame->Show();
    if (!settled_when([&] { return !framed_rect(*frame).IsEmpty(); })) {
        std::cout << "@@ never framed" << std::endl;
        return 1;
    }
    settle(20);
    // Read once two reads agree: the window manager may still be placing or sizing it.
    wxRect window;
    const bool steady = settled_when([&] {
        const wxRect now = framed_rect(*frame);
        const bool same = !now.IsEmpty() && now == window;
        window = now;
        return same;
    });
    if (!steady) {
        std::cout << "@@ never still" << std::endl;
        return 1;
    }
    const wxRect area = wxDisplay(0u).GetClientArea();
    std::cout << "@@ " << window.x << ' ' << window.y << ' ' << window.width << ' '
              << window.height << ' ' << area.x << ' ' << area.y << ' ' << area.width << ' '
              << area.height << std::endl;
    frame->Destroy();
    settle();
    return 0;
}

const bool registered = register_child_mode("show_main_window", show_main_window);

TEST(MainWindowUnderAWindowManager, OpensInsideTheWorkAreaOfASmallScreen) {
    for (const char* screen : {"1024x768", "1366x768"}) {
        SCOPED_TRACE(screen);
        const fs::path scripts = fs::path(LUMORA_TEST_SOURCE_DIR) / ".." / "scripts";
        const std::string command =
            "env -u DISPLAY -u LUMORA_WM_DISPLAY LUMORA_SCREEN=" + std::string(screen) + " " +
            shell_quoted(scripts / "with-window-manager.sh") +
            " env LUMORA_TEST_CHILD_MODE=show_main_window " +
            shell_quoted(fs::read_symlink("/proc/self/exe"));
        const CommandResult result = run_command(command);
        ASSERT_EQ(result.exit_code, 0) << result.output;
        const std::size_t at = result.output.rfind("@@ ");
        ASSERT_NE(at, std::string::npos) << result.output;
        std::istringstream in(result.output.substr(at + 3));
        wxRect window;
        wxRect area;
        ASSERT_TRUE(in >> window.x >> window.y >> window.width >> window.height >> area.x >>
                    area.y >> area.width >> area.height)
            << result.output;
        EXPECT_TRUE(area.Contains(window))
            << "window " << window.x << "," << window.y << " " << window.width << "x"
            << window.height << " in " << area.width << "x" << area.height;
    }
}

}  // namespace
}  // namespace lumora::testing
