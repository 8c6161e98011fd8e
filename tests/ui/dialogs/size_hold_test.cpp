// A window no window manager frames (the test display has none) is held at its size without
// asking the X server anything while nothing happens to it: the idle events of a window that
// waits for a frame come many times a second for as long as it is open.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <wx/frame.h>
#include <X11/Xlib.h>

#include "support/settle.h"
#include "ui/dialogs/size_hold.h"

namespace lumora {
namespace {

// The number of requests sent to the X server so far.
unsigned long requests_sent() {
    return NextRequest(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()));
}

unsigned long requests_over_idles(wxWindow& window, int idles) {
    const unsigned long before = requests_sent();
    for (int i = 0; i < idles; ++i) {
        wxIdleEvent idle;
        window.ProcessWindowEvent(idle);
    }
    return requests_sent() - before;
}

TEST(SizeHold, AsksForTheFrameOnlyAfterNewsOfTheWindow) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Held");
    frame->SetClientSize(400, 300);
    hold_size_until_framed(*frame, frame->GetClientSize());
    frame->Show();
    testing::settle();
    ASSERT_TRUE(frame->IsShownOnScreen());

    EXPECT_EQ(requests_over_idles(*frame, 50), 0u);

    // A move is news: the next idle looks for the frame again, once.
    wxMoveEvent moved(wxPoint(10, 10));
    frame->ProcessWindowEvent(moved);
    EXPECT_GT(requests_over_idles(*frame, 1), 0u);
    EXPECT_EQ(requests_over_idles(*frame, 50), 0u);

    EXPECT_EQ(frame->GetClientSize(), wxSize(400, 300));
    frame->Destroy();
    testing::settle();
}

}  // namespace
}  // namespace lumora
