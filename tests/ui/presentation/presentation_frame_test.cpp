/*
 * Checks the window that shows a board to pupils, from the arithmetic that places it to its keys
 * and closing. Two table tests cover the pure functions for the canvas box and the windowed
 * rectangle. The later tests build a real frame through a shared fixture, which supplies fake
 * displays, records callback names and deletes the frame afterwards. Most of them place the frame
 * with show_on_display, call settle, then compare what the window reports with those same pure
 * functions or with fixed rectangles.
 */
#include "ui/presentation/presentation_frame.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include "support/fake_displays.h"
#include "support/settle.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

using testing::FakeDisplays;
using testing::settle;

// ---- The two pure placements ----

struct BoxCase {
    wxSize client;
    bool adapt;
    // Empty when either client side is zero or negative, because no box can be laid out then.
    std::optional<wxRect> box;
};

TEST(CanvasBox, LetterboxesToSixteenByNineOrFillsWhenAdapting) {
    // The limiting side is kept, the other is cut to a whole number and the rest is split evenly.
    // For 1000 by 1000 the height is 1000 * 9 / 16 = 562.5, so 562, and the top is (1000 - 562) /
    // 2 = 219. At 1366 by 768 the height limits: 768 * 16 / 9 = 1365.3, so 1365, and the one spare
    // pixel stays on the right. A 1 by 1 client would give a height of 0, which is raised to 1.
    const std::vector<BoxCase> cases = {
        {{1000, 1000}, false, wxRect(0, 219, 1000, 562)},
        {{1600, 800}, false, wxRect(89, 0, 1422, 800)},
        {{1920, 1080}, false, wxRect(0, 0, 1920, 1080)},
        {{1280, 720}, false, wxRect(0, 0, 1280, 720)},
        {{1024, 768}, false, wxRect(0, 96, 1024, 576)},
        {{2560, 1080}, false, wxRect(320, 0, 1920, 1080)},
        {{1366, 768}, false, wxRect(0, 0, 1365, 768)},
        {{1, 1}, false, wxRect(0, 0, 1, 1)},
        {{1024, 768}, true, wxRect(0, 0, 1024, 768)},
        {{0, 500}, false, std::nullopt},
        {{500, 0}, true, std::nullopt},
        {{-3, 200}, false, std::nullopt},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.client) + (c.adapt ? " adapting" : ""));
        EXPECT_EQ(canvas_box(c.client, c.adapt), c.box);
    }
}

TEST(WindowedRect, SeventyTwoPercentCentredNeverBelowVgaNorOffTheCorner) {
    // For 1920 by 1080, 72 percent is 1382.4 by 777.6, cut to 1382 by 777, and the margins are 269
    // and 151. The display's own origin is added, so a display at -1280 gives -1280 + 179 = -1101.
    // On 800 by 600 the result of 576 by 432 is raised to 640 by 480 before centring. On 600 by
    // 400 that minimum is larger than the display, and the negative margins are held at 0.
    const std::vector<std::pair<wxRect, wxRect>> cases = {
        {wxRect(0, 0, 1920, 1080), wxRect(269, 151, 1382, 777)},
        {wxRect(1920, 0, 1280, 720), wxRect(2099, 101, 921, 518)},
        {wxRect(-1280, 0, 1280, 1024), wxRect(-1101, 143, 921, 737)},
        {wxRect(0, 0, 800, 600), wxRect(80, 60, 640, 480)},
        {wxRect(0, 0, 640, 480), wxRect(0, 0, 640, 480)},
        {wxRect(0, 0, 600, 400), wxRect(0, 0, 640, 480)},
    };
    for (const auto& [display, window] : cases) {
        SCOPED_TRACE(::testing::PrintToString(display));
        EXPECT_EQ(windowed_rect(display), window);
    }
}

// ---- The window ----

class PupilWindow : public ::testing::Test {
protected:
    // The weak reference is null if no frame was built or it is already destroyed, so the frame is
    // deleted at most once. This happens in the destructor body, while the members its callbacks
    // write to still exist.
    ~PupilWindow() override {
        if (frame) {
            delete frame.get();
        }
        settle();
    }

    // Replaces whatever displays the options held with the fixture's own. It must run before
    // press, canvas_rect or expected_box, which all use the frame without checking it.
    PresentationFrame& make(PresentationFrame::Options options = {}) {
        options.displays = displays;
        frame = new PresentationFrame(nullptr, board, std::move(options));
        return *frame;
    }

    // Every callback, noting its name when called.
    PresentationFrame::Options recording() {
        // The outer lambda returns one callback for each name. The name is kept as a pointer,
        // which is enough because the literals live as long as the program.
        auto note = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        PresentationFrame::Options options;
        options.next_callback = note("next");
        options.previous_callback = note("previous");
        options.describe_callback = note("describe");
        options.teacher_summary_callback = note("summary");
        options.first_callback = note("first");
        options.last_callback = note("last");
        return options;
    }

    // A key as the frame's key hook receives it; true when it was passed on.
    bool press(int key, bool shift = false, bool control = false) {
        // The event is built by hand and processed at once, so neither keyboard focus nor settle
        // is needed. It counts as passed on when the hook called Skip().
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        event.m_controlDown = control;
        event.SetEventObject(frame.get());
        frame->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    wxRect canvas_rect() const { return frame->canvas->GetRect(); }
    // Dereferences the optional box, so it may be used only while the client area has a positive
    // width and height.
    wxRect expected_box() const {
        return *canvas_box(frame->GetClientSize(), frame->adapt_to_display);
    }

    // Shared with the frame through its options. The second display begins where the first ends,
    // at x = 1920, so a window placed on the wrong one shows in its coordinates.
    std::shared_ptr<FakeDisplays> displays = std::make_shared<FakeDisplays>(
        std::vector<wxRect>{wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 720)});
    BoardPtr board = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Starter");
    // Becomes null when the window is destroyed, which lets the tests assert that hiding or
    // closing has left it alive.
    wxWeakRef<PresentationFrame> frame;
    std::vector<std::string> calls;
};

TEST_F(PupilWindow, IsBuiltHiddenWithoutParentAroundAPassiveCanvas) {
    auto options = recording();
    options.adapt_to_display = true;
    make(std::move(options));
    EXPECT_EQ(frame->GetTitle(), "Lumora - Presentation");
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetParent(), nullptr);
    EXPECT_EQ(frame->canvas->GetParent(), frame.get());
    EXPECT_EQ(frame->canvas->board(), board);
    EXPECT_FALSE(frame->canvas->interactive());
    EXPECT_TRUE(frame->adapt_to_display);
    EXPECT_EQ(frame->display_index, 0);
    EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER | wxCAPTION | wxCLOSE_BOX));
}

TEST_F(PupilWindow, TheDisplayIndexIsClampedIntoTheDisplays) {
    make();
    // With two displays, 5 is held at the last index, 1, and -2 at 0. The stored index then
    // selects the rectangle that the window must match.
    const std::vector<std::pair<int, int>> cases = {{5, 1}, {-2, 0}, {1, 1}, {0, 0}};
    for (const auto& [asked, stored] : cases) {
        SCOPED_TRACE(asked);
        frame->show_on_display(asked, false);
        EXPECT_EQ(frame->display_index, stored);
        EXPECT_EQ(frame->GetRect(), windowed_rect(displays->rects[stored]));
    }
}

TEST_F(PupilWindow, FullScreenWinsOverMaximised) {
    make();
    // The second argument asks for full screen and the third for a maximised window; here both are
    // set.
    frame->show_on_display(1, true, true);
    settle();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(frame->display_index, 1);
}

TEST_F(PupilWindow, WindowedPlacementOnEachDisplay) {
    // Replaced before the frame is built. Display 2 lies left of the origin, and display 3 is
    // smaller than the least window size.
    displays->rects = {wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 720),
                       wxRect(-1280, 0, 1280, 1024), wxRect(0, 0, 600, 400)};
    make();
    const std::vector<std::pair<int, wxRect>> cases = {
        {1, wxRect(2099, 101, 921, 518)},
        {2, wxRect(-1101, 143, 921, 737)},
        {3, wxRect(0, 0, 640, 480)},
    };
    for (const auto& [index, rect] : cases) {
        SCOPED_TRACE(index);
        frame->show_on_display(index, false, false);
        settle();
        EXPECT_TRUE(frame->IsShown());
        EXPECT_FALSE(frame->IsFullScreen());
        EXPECT_EQ(frame->GetRect(), rect);
    }
}

TEST_F(PupilWindow, FullScreenIsLeftBeforeAnotherMode) {
    make();
    // With only an index given, the window goes full screen.
    frame->show_on_display(1);
    settle();
    ASSERT_TRUE(frame->IsFullScreen());
    frame->show_on_display(1, false);
    settle();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(frame->GetRect(), wxRect(2099, 101, 921, 518));

    // Goes back to full screen first, so that the maximised request also has to leave it.
    frame->show_on_display(0);
    settle();
    frame->show_on_display(0, false, true);
    settle();
    // The bare test display has no window manager to maximise: the window keeps the display's
    // rectangle it was given.
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(frame->GetRect(), wxRect(0, 0, 1920, 1080));
}

TEST_F(PupilWindow, TheCanvasIsTheBoxOfTheClientAreaInEveryMode) {
    make();
    frame->show_on_display(1, false);
    settle();
    EXPECT_EQ(canvas_rect(), expected_box());
    frame->show_on_display(0);
    settle();
    EXPECT_EQ(canvas_rect(), expected_box());
}

TEST_F(PupilWindow, AdaptingFillsAndSwitchingBackRecentresAtOnce) {
    make();
    frame->show_on_display(0, false);
    settle();
    // A square client makes the letterbox bars easy to see. The assertion below guards the fixed
    // rectangles, which hold only if borders and caption take nothing from the client area.
    frame->SetSize(100, 100, 1000, 1000);
    settle();
    ASSERT_EQ(frame->GetClientSize(), wxSize(1000, 1000));
    EXPECT_EQ(canvas_rect(), wxRect(0, 219, 1000, 562));
    // No settle follows, so the canvas must be laid out before set_adapt_to_display returns.
    frame->set_adapt_to_display(true);
    EXPECT_EQ(canvas_rect(), wxRect(0, 0, 1000, 1000));
    frame->set_adapt_to_display(false);
    EXPECT_EQ(canvas_rect(), wxRect(0, 219, 1000, 562));
}

TEST_F(PupilWindow, ResizingTheWindowedFrameLaysTheCanvasOutAgain) {
    make();
    frame->show_on_display(0, false);
    settle();
    frame->SetSize(1600, 800);
    settle();
    ASSERT_EQ(frame->GetClientSize(), wxSize(1600, 800));
    EXPECT_EQ(canvas_rect(), wxRect(89, 0, 1422, 800));
    frame->SetSize(1024, 768);
    settle();
    EXPECT_EQ(canvas_rect(), expected_box());
}

// A client area of no size, as a minimised frame may have.
class NoClientFrame : public PresentationFrame {
public:
    using PresentationFrame::PresentationFrame;
    // GetClientSize reaches this override only once the base constructor has finished; during
    // construction the base class's version still runs.
    void DoGetClientSize(int* width, int* height) const override {
        *width = 0;
        *height = 0;
    }
};

TEST_F(PupilWindow, AZeroClientAreaLeavesTheCanvasWhereItWas) {
    // Built directly because make() creates only the plain frame, so the displays are passed here.
    // The fixture still deletes it.
    frame = new NoClientFrame(nullptr, board, {.displays = displays});
    // A rectangle that no layout would produce, so any placement by the next call would show.
    frame->canvas->SetSize(10, 20, 300, 200);
    frame->set_adapt_to_display(true);
    EXPECT_EQ(canvas_rect(), wxRect(10, 20, 300, 200));
}

struct KeyCase {
    int key;
    bool shift;
    bool control;
    std::string callback;  // empty: passed on
};

TEST_F(PupilWindow, EachPresentationKeyCallsItsCallbackWhateverTheModifiers) {
    make(recording());
    // Modifiers are mixed in on purpose: Shift+Right still means next and Ctrl+Left still means
    // previous. The last three keys have no callback and must reach other handlers.
    const std::vector<KeyCase> cases = {
        {WXK_PAGEDOWN, false, false, "next"},  {WXK_RIGHT, true, false, "next"},
        {WXK_SPACE, true, false, "next"},      {WXK_PAGEUP, false, false, "previous"},
        {WXK_LEFT, false, true, "previous"},   {WXK_BACK, false, false, "previous"},
        {WXK_F8, false, false, "describe"},    {WXK_F7, false, false, "summary"},
        {WXK_HOME, false, false, "first"},     {WXK_END, false, true, "last"},
        {'A', false, false, ""},               {WXK_F5, true, false, ""},
        {WXK_DOWN, false, false, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared for each key, so the comparison also fails if a callback runs twice.
        calls.clear();
        const bool passed_on = press(c.key, c.shift, c.control);
        EXPECT_EQ(passed_on, c.callback.empty());
        EXPECT_EQ(calls, c.callback.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.callback});
    }
}

TEST_F(PupilWindow, AKeyWhoseCallbackIsAbsentPassesOn) {
    // Only one callback is set. A key without one must be skipped rather than swallowed, even
    // though the frame knows it.
    PresentationFrame::Options options;
    options.next_callback = [this] { calls.push_back("next"); };
    make(std::move(options));
    EXPECT_TRUE(press(WXK_F8));
    EXPECT_TRUE(press(WXK_HOME));
    EXPECT_FALSE(press(WXK_SPACE));
    EXPECT_EQ(calls, std::vector<std::string>{"next"});
}

TEST_F(PupilWindow, EscapeLeavesFullScreenAndHidesAndTheSameWindowShowsAgain) {
    make(recording());
    frame->show_on_display(1);
    settle();
    ASSERT_TRUE(frame->IsFullScreen());
    // Kept to show later that the window reappears with the same canvas, not a rebuilt one.
    BoardCanvas* canvas = frame->canvas;
    EXPECT_FALSE(press(WXK_ESCAPE));
    settle();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(calls.empty());
    frame->show_on_display(1, false);
    settle();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->canvas, canvas);
    EXPECT_EQ(canvas->board(), board);
}

TEST_F(PupilWindow, ACloseRequestOnlyHidesAndIsVetoed) {
    make();
    frame->show_on_display(1);
    settle();
    // Close() returns false when the handler vetoes the event.
    EXPECT_FALSE(frame->Close());
    settle();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(frame->IsFullScreen());
    // One that cannot be vetoed still leaves the window to its owner.
    frame->show_on_display(0, false);
    settle();
    // Passing true makes the close event one that cannot be vetoed, so the handler has to hide the
    // window without relying on a veto.
    frame->Close(true);
    settle();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsShown());
}

}  // namespace
}  // namespace lumora
