// The displays as the toolkit reports them, in a program process started with a desktop scale:
// GDK reads GDK_SCALE once, as it opens the display.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/displays.h"
#include "support/run_command.h"
#include "support/test_env.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The child's side: "@@ " with the first display's geometry and pixels.
int report_first_display() {
    const SystemDisplays displays;
    const wxRect geometry = displays.geometry(0);
    const wxSize pixels = displays.pixels(0);
    std::cout << "@@ " << geometry.width << ' ' << geometry.height << ' ' << pixels.x << ' '
              << pixels.y << std::endl;
    return 0;
}

const bool registered =
    testing::register_child_mode("report_first_display", report_first_display);

TEST(SystemDisplays, ADisplayIsMeasuredInItsOwnPixelsUnderADesktopScale) {
    struct Case {
        const char* scale;
        wxSize geometry;
    };
    // The test display is 1920 by 1080 pixels.
    const Case cases[] = {{"1", wxSize(1920, 1080)}, {"2", wxSize(960, 540)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const testing::CommandResult result = testing::run_command(
            "env LUMORA_TEST_CHILD_MODE=report_first_display GDK_SCALE=" +
            std::string(c.scale) + " " + testing::shell_quoted(fs::read_symlink("/proc/self/exe")));
        ASSERT_EQ(result.exit_code, 0) << result.output;
        const std::size_t at = result.output.rfind("@@ ");
        ASSERT_NE(at, std::string::npos) << result.output;
        std::istringstream in(result.output.substr(at + 3));
        wxSize geometry;
        wxSize pixels;
        ASSERT_TRUE(in >> geometry.x >> geometry.y >> pixels.x >> pixels.y) << result.output;
        EXPECT_EQ(geometry, c.geometry);
        EXPECT_EQ(pixels, wxSize(1920, 1080));
    }
}

}  // namespace
}  // namespace lumora
