// What the canvas window itself shows, read back from the display (so it runs alone: another
// test's window could lie over it).
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "core/sources.h"
#include "support/board_bitmaps.h"
#include "support/settle.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::placed;

const wxSize SIZE(640, 360);

// The window's pixels once it is on the screen and has drawn what it was asked to.
wxImage on_screen(BoardCanvas& canvas) {
    EXPECT_TRUE(testing::settled_when([&] { return canvas.IsShownOnScreen(); }));
    testing::settle();
    canvas.Update();
    wxBitmap shot(SIZE, 24);
    {
        wxMemoryDC memory(shot);
        wxClientDC window(&canvas);
        memory.Blit(0, 0, SIZE.GetWidth(), SIZE.GetHeight(), &window, 0, 0);
    }
    return shot.ConvertToImage();
}

TEST(CanvasWindow, ShowsTheBoardAndEachTickOfItsTimers) {
    ScopedSources saved;
    double now = 10.0;
    sources().monotonic = [&] { return now; };
    std::vector<ComponentPtr> components;
    for (const char* style : {"bar", "circle", "digital", "sand"}) {
        auto timer = std::make_shared<TimerComponent>(
            placed(wxRect(20 + 150 * static_cast<int>(components.size()), 40, 140, 140), SIZE,
                   {{"visual_style", style}, {"duration_seconds", 30}}));
        timer->start();
        components.push_back(timer);
    }
    components.push_back(
        std::make_shared<TrafficLightComponent>(placed(wxRect(20, 200, 60, 150), SIZE)));
    auto board = std::make_shared<Board>(components);
    testing::CanvasFrame<> view(SIZE, board);
    view.frame().Raise();
    EXPECT_EQ(
        testing::differing_pixels(on_screen(view.canvas()), view->render_bitmap(640, 360).ConvertToImage()),
        0);
    for (double step : {0.1, 4.6, 30.0}) {
        now += step;
        view->on_tick();
        EXPECT_EQ(testing::differing_pixels(on_screen(view.canvas()),
                                   view->render_bitmap(640, 360).ConvertToImage()),
                  0)
            << step;
    }
}

}  // namespace
}  // namespace lumora
