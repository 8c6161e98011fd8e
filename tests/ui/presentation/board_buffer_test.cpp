// The canvas keeps the board as last drawn and redraws only what changed: every picture it
// gives must be the picture a whole redraw gives.
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/sources.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"
#include "ui/presentation/canvas_support.h"
#include "support/settle.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::mouse;
using testing::pixel;
using testing::placed;
using testing::png_base64;
using testing::rendered;
using testing::Rgb;
using testing::WHITE;

// One size serves for placing the components, building the canvases and rendering, so rectangles
// written in pixels mean the same in all three.
const wxSize BOARD_SIZE(800, 450);

::testing::AssertionResult same_pixels(const wxImage& a, const wxImage& b) {
    // The sizes must agree before the loop, which reads both images at the coordinates of the
    // first.
    if (a.GetSize() != b.GetSize()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    wxRect box;
    int count = 0;
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            // The distance of two pixels is their largest channel difference: (10, 20, 30) against
            // (10, 25, 28) gives 5.
            const int d = std::max({std::abs(a.GetRed(x, y) - b.GetRed(x, y)),
                                    std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)),
                                    std::abs(a.GetBlue(x, y) - b.GetBlue(x, y))});
            if (d > 0) {
                // The old count decides: the first differing pixel starts the box and later ones
                // widen it. Pixels (3, 4) and (5, 4) give the box (3, 4, 3, 1).
                box = count++ ? box.Union(wxRect(x, y, 1, 1)) : wxRect(x, y, 1, 1);
                worst = std::max(worst, d);
            }
        }
    }
    // There is no tolerance: a single channel off by one in one pixel fails, and the message then
    // says how many pixels, how far and where.
    if (count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << count << " pixels differ, by up to " << worst << ", within (" << box.x << ", "
           << box.y << ", " << box.width << ", " << box.height << ")";
}

// A board whose parts overlap, so redrawing one of them touches its neighbours: the circle timer
// comes before the text in the list and shares pixels with it, and the traffic light crosses the
// text, the circle and the bar. The canvas under test lives through the whole test, while whole()
// builds a new one for each comparison.
class BoardBuffer : public ::testing::Test {
protected:
    BoardBuffer() {
        // Both clocks read members of the fixture, so a test moves time by assigning to now or
        // wall and nothing depends on how fast the machine is.
        sources().monotonic = [this] { return now; };
        sources().local_now = [this] { return wall; };
        wall.tm_hour = 9;
        wall.tm_min = 5;
        // Builds a timer of 60 seconds and starts it at once. The clock has to be replaced before
        // this runs, so that start and the later ticks count on the same time.
        auto timer = [&](const wxRect& r, const char* style) {
            auto t = std::make_shared<TimerComponent>(
                placed(r, BOARD_SIZE, {{"visual_style", style}, {"duration_seconds", 60}}));
            t->start();
            return t;
        };
        // Large wrapped text with a highlighted span gives the buffer glyph edges and a coloured
        // background to restore, not just flat areas.
        text = std::make_shared<TextComponent>(
            placed(wxRect(20, 20, 500, 300), BOARD_SIZE,
                   {{"text",
                     "A long line of lesson text that wraps over the timers below it, "
                     "and more text under that, so the timers sit among the glyphs."},
                    {"font_size", 30},
                    {"spans", {{{"start", 2}, {"end", 12}, {"background", "#ffff00"}}}}}));
        board = std::make_shared<Board>(std::vector<ComponentPtr>{
            timer(wxRect(300, 150, 200, 200), "circle"), text,
            timer(wxRect(560, 40, 200, 180), "sand"), timer(wxRect(560, 260, 220, 60), "digital"),
            timer(wxRect(40, 340, 300, 80), "bar"),
            std::make_shared<ClockComponent>(placed(wxRect(560, 340, 220, 100), BOARD_SIZE)),
            std::make_shared<TrafficLightComponent>(placed(wxRect(250, 300, 60, 140), BOARD_SIZE))});
        // The last argument makes this the editor's canvas, on which the selection is drawn.
        view.emplace(BOARD_SIZE, board, nullptr, nullptr, nullptr, true);
        // With the text selected, its selection marks are part of the picture that every redraw
        // has to reproduce.
        view->canvas().set_selected(text->id);
    }

    // The picture a whole redraw gives now: a new canvas on the board, nothing kept.
    wxImage whole() {
        // The new canvas shares the board, so it sees the same timers and positions. Selection
        // belongs to the canvas and not to the board, so it is copied over by hand.
        CanvasFrame<> fresh(BOARD_SIZE, board, nullptr, nullptr, nullptr, true);
        fresh->set_selected(view->canvas().selected_id());
        return rendered(fresh.canvas(), BOARD_SIZE, true);
    }

    // Declared first, so it is built before the constructor body replaces the clocks and destroyed
    // after the canvas and the board.
    ScopedSources saved;
    double now = 100.0;
    std::tm wall{};
    std::shared_ptr<TextComponent> text;
    BoardPtr board;
    // Optional because the canvas needs the finished board, which the constructor body makes.
    // Being last, it is destroyed before the board it shows.
    std::optional<CanvasFrame<>> view;
};

TEST_F(BoardBuffer, ATickRedrawsTheRunningTimersAsAWholeRedrawWould) {
    const wxImage first = rendered(view->canvas(), BOARD_SIZE, true);
    // The clock goes to 100.1, 107.4 and 137.3. That is at most 37.3 of the 60 seconds, so the
    // timers are still running at each comparison.
    for (double step : {0.1, 7.3, 29.9}) {
        now += step;
        view->canvas().on_tick();
        const wxImage ticked = rendered(view->canvas(), BOARD_SIZE, true);
        // Even a tenth of a second must alter the picture. Without this check the next one could
        // pass on timers that stand still.
        EXPECT_FALSE(same_pixels(ticked, first));
        EXPECT_TRUE(same_pixels(ticked, whole())) << step;
    }
    // Run out: the last tick shows the finished faces.
    now += 60;
    // The time is now 197.3, well past the end at 160, so this tick is the one that finds the
    // timers finished.
    view->canvas().on_tick();
    const wxImage finished = rendered(view->canvas(), BOARD_SIZE, true);
    EXPECT_TRUE(same_pixels(finished, whole()));
}

TEST_F(BoardBuffer, DraggingAndSelectingRedrawAsAWholeRedrawWould) {
    // The first paint gives the canvas a picture to keep; the result itself is not needed. Without
    // it the first drag step would be drawn from nothing and test no partial redraw.
    rendered(view->canvas(), BOARD_SIZE, true);
    // The point (30, 30) lies in the text alone and far from its resize handle, so the press
    // starts a move.
    auto press = mouse(wxEVT_LEFT_DOWN, 30, 30, true);
    view->canvas().on_left_down(press);
    // The steps move the text by (30, 20), then by (170, 90) from where it began. The last point
    // asks for a place off the board, and the drag stops at the edge.
    for (wxPoint to : {wxPoint(60, 50), wxPoint(200, 120), wxPoint(-300, -40)}) {
        auto motion = mouse(wxEVT_MOTION, to.x, to.y, true);
        view->canvas().on_motion(motion);
        const wxImage dragged = rendered(view->canvas(), BOARD_SIZE, true);
        EXPECT_TRUE(same_pixels(dragged, whole())) << to.x;
    }
    // Ends the drag, so the selection changes below are tested apart from it.
    auto release = mouse(wxEVT_LEFT_UP, -300, -40);
    view->canvas().on_left_up(release);

    // The marks must vanish from the text and appear on the traffic light, the last component, in
    // the same redraw.
    view->canvas().set_selected(board->components.back()->id);
    const wxImage reselected = rendered(view->canvas(), BOARD_SIZE, true);
    EXPECT_TRUE(same_pixels(reselected, whole()));
    view->canvas().set_selected(std::nullopt);
    const wxImage unselected = rendered(view->canvas(), BOARD_SIZE, true);
    EXPECT_TRUE(same_pixels(unselected, whole()));
}

TEST_F(BoardBuffer, AClockShowsTheTimeOfTheLatestPaint) {
    const wxImage before = rendered(view->canvas(), BOARD_SIZE, true);
    // No tick and no refresh follows the change of minute: painting has to read the time itself
    // and not reuse the clock face it kept.
    wall.tm_min = 6;
    const wxImage after = rendered(view->canvas(), BOARD_SIZE, true);
    EXPECT_FALSE(same_pixels(before, after));
    EXPECT_TRUE(same_pixels(after, whole()));
}

TEST_F(BoardBuffer, TheExportIsThePictureOfThePupilView) {
    now += 12.5;
    view->canvas().on_tick();
    // The text is still selected, but rendering with false leaves the selection out, as the pupils
    // see it, and the export must do the same.
    const wxImage pupil_view = rendered(view->canvas(), BOARD_SIZE, false);
    const wxImage exported =
        view->canvas().render_bitmap(BOARD_SIZE.GetWidth(), BOARD_SIZE.GetHeight()).ConvertToImage();
    EXPECT_TRUE(same_pixels(pupil_view, exported));
}

TEST_F(BoardBuffer, ThePaintHandlerDrawsTheBoard) {
    // Refresh marks the window and Update delivers the paint event at once, so the real handler
    // runs without an event loop.
    view->canvas().Refresh();
    view->canvas().Update();
    now += 1;
    view->canvas().on_tick();
    view->canvas().Update();
    // This rendering comes after the handler has painted twice, so it also tells whether those
    // paints left the canvas fit for the next one.
    EXPECT_TRUE(same_pixels(rendered(view->canvas(), BOARD_SIZE, true), whole()));
}

// The same board shown again after an edit: only what changed is drawn again, so a component
// that moved must leave the board's white where it was and be whole where it is, over and
// under the others, on the editor's canvas (selection drawn) and the pupils' (none).
class BoardShownAgain : public ::testing::TestWithParam<bool> {
protected:
    static constexpr Rgb RED{255, 0, 0};
    static constexpr Rgb BLUE{0, 0, 255};

    BoardShownAgain() {
        text = std::make_shared<TextComponent>(placed(
            wxRect(20, 20, 360, 200), BOARD_SIZE,
            {{"text", "Lesson text under the light when it moves over it, and more."},
             {"font_size", 28}}));
        light = std::make_shared<TrafficLightComponent>(
            placed(wxRect(600, 40, 80, 180), BOARD_SIZE, {{"state", "green"}}));
        // The picture's own size equals its box, so it starts unscaled; the later edits stretch it
        // and replace its data.
        picture = std::make_shared<ImageComponent>(
            png_base64(120, 60, RED, BLUE), placed(wxRect(560, 300, 120, 60), BOARD_SIZE));
        board = std::make_shared<Board>(std::vector<ComponentPtr>{text, light, picture});
        view.emplace(BOARD_SIZE, board, nullptr, nullptr, nullptr, interactive());
        // The light is selected here and in whole(), so both pictures carry the same marks on the
        // editor's canvas.
        view->canvas().set_selected(light->id);
    }

    bool interactive() const { return GetParam(); }

    wxImage shown() { return ready(view->canvas()); }

    wxImage whole() {
        CanvasFrame<> fresh(BOARD_SIZE, board, nullptr, nullptr, nullptr, interactive());
        fresh->set_selected(light->id);
        return ready(fresh.canvas());
    }

    // The board once its picture is decoded and scaled: a paint never waits for one, and on a
    // busy machine either canvas may still be drawing its placeholder.
    wxImage ready(BoardCanvas& canvas) {
        wxImage image = rendered(canvas, BOARD_SIZE, interactive());
        if (canvas.preparing_pictures()) {
            // The first image may hold the placeholder, so it is thrown away and drawn again once
            // the decoding is done. A timeout is reported but does not stop the test.
            EXPECT_TRUE(testing::settled_when([&] { return !canvas.preparing_pictures(); }));
            image = rendered(canvas, BOARD_SIZE, interactive());
        }
        return image;
    }

    // Turns pixels into the board's fractions through placed, then copies just the four geometry
    // values. The component remains the same object with its id and state, as after an edit in
    // place.
    static void place(BoardComponent& c, const wxRect& r) {
        const Fields f = placed(r, BOARD_SIZE);
        c.x = f["x"].get<double>();
        c.y = f["y"].get<double>();
        c.width = f["width"].get<double>();
        c.height = f["height"].get<double>();
    }

    // The centre of the green lamp of a light in the rectangle.
    static wxPoint green_lamp(const wxRect& r) {
        // Lamps are listed red, amber, green, so index 2 is the green one. For the light at (600,
        // 40, 80, 180) its centre is (640, 184).
        return traffic_light_lamps(r, TrafficLightState::Green)[2].centre;
    }

    std::shared_ptr<TextComponent> text;
    std::shared_ptr<TrafficLightComponent> light;
    std::shared_ptr<ImageComponent> picture;
    BoardPtr board;
    std::optional<CanvasFrame<>> view;
};

TEST_P(BoardShownAgain, AMovedComponentLeavesWhiteWhereItWasAndIsWholeWhereItIs) {
    const wxRect before(600, 40, 80, 180);
    const wxImage first = shown();
    const Rgb lit = pixel(first, green_lamp(before).x, green_lamp(before).y);
    // The lamp must stand out from the board, or the check for white after the move would prove
    // nothing.
    ASSERT_NE(lit, WHITE);

    const wxRect after(450, 250, 80, 180);
    place(*light, after);
    // The very same board object is passed again, so comparing pointers cannot reveal the change;
    // the canvas has to notice the new geometry.
    view->canvas().set_board(board);
    const wxImage moved = shown();
    EXPECT_EQ(pixel(moved, green_lamp(before).x, green_lamp(before).y), WHITE);
    EXPECT_EQ(pixel(moved, green_lamp(after).x, green_lamp(after).y), lit);
    EXPECT_TRUE(same_pixels(moved, whole()));
}

TEST_P(BoardShownAgain, EachEditOfTheSameBoardShowsWhatAWholeRedrawShows) {
    shown();
    // The edits build on one another: each starts from the state the one before it left, so their
    // order matters. The picture, for instance, is resized where the previous move put it, on top
    // of the text.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"light onto the text", [&] { place(*light, wxRect(100, 60, 80, 180)); }},
        {"light off the text", [&] { place(*light, wxRect(420, 60, 80, 180)); }},
        {"light made smaller", [&] { place(*light, wxRect(420, 60, 30, 60)); }},
        {"light half off the board", [&] { place(*light, wxRect(760, 400, 80, 180)); }},
        {"light state", [&] { light->state = TrafficLightState::Red; }},
        {"picture moved onto the text", [&] { place(*picture, wxRect(200, 100, 120, 60)); }},
        {"picture resized", [&] { place(*picture, wxRect(200, 100, 240, 120)); }},
        {"picture new data", [&] { picture->data_base64 = png_base64(40, 40, BLUE, RED); }},
        {"text changed under the others", [&] { text->text = "Shorter."; }},
        {"text grown under the picture", [&] { place(*text, wxRect(10, 10, 500, 300)); }},
    };
    // The canvas is kept over all edits, so a remnant of an earlier one would still show in a
    // later comparison. The name of the edit is printed on failure.
    for (const auto& [what, edit] : edits) {
        edit();
        view->canvas().set_board(board);
        EXPECT_TRUE(same_pixels(shown(), whole())) << what;
    }
}

TEST_P(BoardShownAgain, ThePaintHandlerShowsTheMovedComponentWhereItIs) {
    view->canvas().Refresh();
    view->canvas().Update();
    place(*light, wxRect(450, 250, 80, 180));
    view->canvas().set_board(board);
    // No Refresh is called after the move, so what this Update paints is what set_board asked for.
    view->canvas().Update();
    EXPECT_TRUE(same_pixels(shown(), whole()));
}

INSTANTIATE_TEST_SUITE_P(Canvases, BoardShownAgain, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Editor" : "PupilView"; });

}  // namespace
}  // namespace lumora
