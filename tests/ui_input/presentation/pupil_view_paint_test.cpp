// What the pupil window shows on the display once shown, read back from the screen (so it runs
// alone: another test's window could lie over it). The window is drawn on directly and its
// first paint comes in bands, over several rounds of events.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "components/visit.h"
#include "support/board_bitmaps.h"
#include "support/fake_displays.h"
#include "support/settle.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

using testing::differing_pixels;
using testing::FakeDisplays;
using testing::placed;

// The window's pixels in rect, as the display has them.
wxImage window_pixels(wxWindow& window, const wxRect& rect) {
    wxBitmap shot(rect.GetSize(), 24);
    {
        wxMemoryDC memory(shot);
        wxClientDC screen(&window);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return shot.ConvertToImage();
}

int pixels_not(const wxImage& image, const wxColour& colour) {
    wxImage plain(image.GetWidth(), image.GetHeight());
    plain.SetRGB(wxRect(plain.GetSize()), colour.Red(), colour.Green(), colour.Blue());
    return differing_pixels(image, plain);
}

// Components from the top of the board to its foot, so that a band never painted shows.
BoardPtr tall_board(const wxSize& size) {
    std::vector<ComponentPtr> components;
    for (int row = 0; row < 4; ++row) {
        const int y = row * size.GetHeight() / 4 + 10;
        components.push_back(std::make_shared<TrafficLightComponent>(
            placed(wxRect(20 + row * 40, y, 60, size.GetHeight() / 4 - 20), size)));
        components.push_back(std::make_shared<TimerComponent>(
            placed(wxRect(size.GetWidth() / 2, y, size.GetWidth() / 3, 60), size,
                   {{"visual_style", "bar"}, {"duration_seconds", 30}})));
    }
    return std::make_shared<Board>(components, "Tall");
}

struct ShowCase {
    const char* name;
    wxRect display;
    bool fullscreen;
};

TEST(PupilWindowOnScreen, ShowsTheWholeBoardAndOnlyTheBarsBesideIt) {
    // Full screen on the whole display (a paint larger than one band), and windowed on a 4:3
    // display, where the 16:9 board has bars above and below it.
    const std::vector<ShowCase> cases = {
        {"full screen", wxRect(0, 0, 1920, 1080), true},
        {"windowed, letterboxed", wxRect(0, 0, 1024, 768), false},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationOptions options;
        options.displays = std::make_shared<FakeDisplays>(std::vector<wxRect>{c.display});
        auto* frame = new PresentationFrame(nullptr, tall_board({1920, 1080}), options);
        frame->show_on_display(0, c.fullscreen, false);
        BoardCanvas& canvas = *frame->canvas;
        EXPECT_TRUE(testing::settled_when([&] { return canvas.IsShownOnScreen(); }));
        EXPECT_TRUE(testing::size_applied(*frame));
        canvas.Update();
        EXPECT_TRUE(testing::settled_when([&] { return !canvas.painting_bands(); }));
        testing::settle();
        // What lies on the display: a window without a manager can reach a pixel past it.
        const wxRect screen(frame->ScreenToClient(c.display.GetPosition()), c.display.GetSize());
        const wxSize client = frame->GetClientSize();
        const wxRect box = canvas.GetRect();
        const wxImage board = canvas.render_bitmap(box.width, box.height).ConvertToImage();
        const wxRect shown = wxRect(box).Intersect(screen);
        EXPECT_EQ(differing_pixels(window_pixels(canvas, wxRect(shown.GetSize())),
                                board.GetSubImage(wxRect(shown.GetSize()))),
                  0);
        const std::vector<wxRect> bars = {
            wxRect(0, 0, client.x, box.y),
            wxRect(0, box.GetBottom() + 1, client.x, client.y - box.GetBottom() - 1)};
        for (const wxRect& bar : bars) {
            const wxRect seen = wxRect(bar).Intersect(screen);
            if (!seen.IsEmpty()) {
                EXPECT_EQ(pixels_not(window_pixels(*frame, seen), frame->GetBackgroundColour()),
                          0);
            }
        }
        delete frame;
        testing::settle();
    }
}

TEST(PupilWindowOnScreen, WhatChangesWhileItIsCopiedInBandsIsShownToo) {
    PresentationOptions options;
    options.displays =
        std::make_shared<FakeDisplays>(std::vector<wxRect>{wxRect(0, 0, 1920, 1080)});
    BoardPtr board = tall_board({1920, 1080});
    auto* frame = new PresentationFrame(nullptr, board, options);
    frame->show_on_display(0, true, false);
    BoardCanvas& canvas = *frame->canvas;
    EXPECT_TRUE(testing::settled_when([&] { return canvas.IsShownOnScreen(); }));
    EXPECT_TRUE(testing::size_applied(*frame));
    EXPECT_TRUE(testing::settled_when([&] { return !canvas.painting_bands(); }));
    // A show copied a tenth of the board at a time; its first band is on the window, the rest
    // not yet, when the light at the top (a picture arriving, a timer ticking) changes.
    const wxSize size = canvas.GetClientSize();
    canvas.paint_next_show_in_bands(std::int64_t{size.x} * size.y / 10);
    canvas.Refresh(false);
    canvas.Update();
    ASSERT_TRUE(canvas.painting_bands());
    as_kind<TrafficLightComponent>(*board->components.front())->state = TrafficLightState::Red;
    canvas.set_board(board);
    EXPECT_TRUE(testing::settled_when([&] { return !canvas.painting_bands(); }));
    testing::settle();
    const wxRect screen(frame->ScreenToClient(wxPoint(0, 0)), wxSize(1920, 1080));
    const wxRect shown = canvas.GetRect().Intersect(screen);
    const wxImage drawn = canvas.render_bitmap(size.x, size.y).ConvertToImage();
    EXPECT_EQ(differing_pixels(window_pixels(canvas, wxRect(shown.GetSize())),
                            drawn.GetSubImage(wxRect(shown.GetSize()))),
              0);
    delete frame;
    testing::settle();
}

}  // namespace
}  // namespace lumora
