// A running timer is ticked ten times a second, but its face changes far less often: once a
// second for the digits, every few seconds by a pixel for a long bar, disc or hourglass. A tick
// asks for a repaint exactly when the picture pupils see changes, and only of the timer's own
// part of the window.
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "core/sources.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::placed;
using testing::rendered;

const wxSize TICK_SIZE(800, 450);

// Records the parts of the window it is asked to repaint; none stands for the whole.
class RecordingCanvas : public BoardCanvas {
public:
    using BoardCanvas::BoardCanvas;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
        asked.push_back(rect ? std::optional(*rect) : std::nullopt);
        BoardCanvas::Refresh(erase, rect);
    }
    std::vector<std::optional<wxRect>> asked;
};

// The smallest rectangle holding every pixel that differs; empty when none does.
wxRect differing(const wxImage& a, const wxImage& b) {
    const int width = a.GetWidth();
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    wxRect box;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width * 3;
        if (std::memcmp(pa + row, pb + row, static_cast<std::size_t>(width) * 3) == 0) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (std::memcmp(pa + row + x * 3, pb + row + x * 3, 3) != 0) {
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

bool same_image(const wxImage& a, const wxImage& b) {
    return differing(a, b).IsEmpty();
}

class TimerTick : public ::testing::Test {
protected:
    TimerTick() { sources().monotonic = [this] { return now; }; }

    std::shared_ptr<TimerComponent> timer(const char* style, const wxRect& r,
                                          std::int64_t seconds) {
        auto t = std::make_shared<TimerComponent>(
            placed(r, TICK_SIZE, {{"visual_style", style}, {"duration_seconds", seconds}}));
        t->start();
        return t;
    }

    // The board as pupils should see it now, drawn afresh.
    static wxImage afresh(BoardCanvas& canvas) {
        return canvas.render_bitmap(TICK_SIZE.GetWidth(), TICK_SIZE.GetHeight()).ConvertToImage();
    }

    ScopedSources saved;
    double now = 500.0;
};

// Ten seconds of ticks of a five-minute timer of each style beside lesson text: the picture
// changes on some ticks only; exactly those ask for a repaint, of a part that holds every
// changed pixel and lies within the timer's box and its outline.
TEST_F(TimerTick, ATickRepaintsOnlyWhenThePictureChangesAndOnlyTheTimer) {
    const wxRect box(300, 150, 220, 200);
    for (const char* style : {"digital", "bar", "circle", "sand"}) {
        auto t = timer(style, box, 300);
        auto board = std::make_shared<Board>(std::vector<ComponentPtr>{
            std::make_shared<TextComponent>(placed(
                wxRect(20, 20, 760, 100), TICK_SIZE, {{"text", "Read the passage."}, {"font_size", 30}})),
            t});
        CanvasFrame<RecordingCanvas> view(TICK_SIZE, board);
        RecordingCanvas& canvas = view.canvas();
        rendered(canvas, TICK_SIZE, false);
        wxImage before = afresh(canvas);
        int changes = 0;
        for (int tick = 0; tick < 100; ++tick) {
            canvas.asked.clear();
            now += 0.1;
            canvas.on_tick();
            const wxImage after = afresh(canvas);
            const wxRect changed = differing(before, after);
            if (changed.IsEmpty()) {
                EXPECT_TRUE(canvas.asked.empty()) << style << " tick " << tick;
            } else {
                ++changes;
                ASSERT_EQ(canvas.asked.size(), 1u) << style << " tick " << tick;
                ASSERT_TRUE(canvas.asked[0]) << style << " asked for the whole board";
                EXPECT_TRUE(canvas.asked[0]->Contains(changed)) << style << " tick " << tick;
                // The face, its outline and, for the digits, a margin around the text.
                EXPECT_TRUE(wxRect(box).Inflate(box.height / 4).Contains(*canvas.asked[0]))
                    << style << " tick " << tick;
            }
            // The kept picture is what a whole redraw gives.
            ASSERT_TRUE(same_image(rendered(canvas, TICK_SIZE, false), after))
                << style << " tick " << tick;
            before = after;
        }
        // The faces move on, but far less often than they are ticked.
        EXPECT_GT(changes, 0) << style;
        EXPECT_LT(changes, 30) << style;
    }
}

// Two timers whose digits change on the same tick are repainted apart, without the board
// between them.
TEST_F(TimerTick, TimersFarApartAreRepaintedApart) {
    const wxRect left(20, 300, 200, 100);
    const wxRect right(580, 300, 200, 100);
    auto board = std::make_shared<Board>(
        std::vector<ComponentPtr>{timer("digital", left, 60), timer("digital", right, 60)});
    CanvasFrame<RecordingCanvas> view(TICK_SIZE, board);
    rendered(view.canvas(), TICK_SIZE, false);
    view->asked.clear();
    now += 0.6;  // 59.4 seconds left: "0:59" where "1:00" was
    view->on_tick();
    ASSERT_EQ(view->asked.size(), 2u);
    for (const auto& area : view->asked) {
        ASSERT_TRUE(area);
        EXPECT_TRUE(wxRect(left).Inflate(30).Contains(*area) ||
                    wxRect(right).Inflate(30).Contains(*area))
            << area->x << "," << area->y << " " << area->width << "x" << area->height;
    }
}

// The editor's canvas and the pupils' show the same board; whichever ticks the timer to its
// end, the other shows the end too.
TEST_F(TimerTick, TheCanvasThatDidNotTickTheEndShowsItToo) {
    auto t = timer("digital", wxRect(300, 150, 220, 120), 5);
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{t});
    CanvasFrame<RecordingCanvas> editor(TICK_SIZE, board);
    CanvasFrame<RecordingCanvas> pupils(TICK_SIZE, board);
    rendered(editor.canvas(), TICK_SIZE, false);
    rendered(pupils.canvas(), TICK_SIZE, false);
    now += 6;
    editor->on_tick();
    ASSERT_FALSE(t->running);
    pupils->asked.clear();
    pupils->on_tick();
    EXPECT_EQ(pupils->asked.size(), 1u);
    EXPECT_TRUE(same_image(rendered(pupils.canvas(), TICK_SIZE, false), afresh(pupils.canvas())));
    // Shown, it asks for nothing more.
    pupils->asked.clear();
    pupils->on_tick();
    EXPECT_TRUE(pupils->asked.empty());
}

// Three thousand seconds of a digital timer beside a clock that shows seconds, each drawn as
// the canvas keeps it: every new time is measured and laid out in the canvas's small caches of
// faces, which stay at their bound, while what it keeps of the lesson's text neither grows nor
// is pushed out; and the kept picture is still what a whole redraw gives.
TEST_F(TimerTick, FacesThatChangeEverySecondKeepToCachesOfTheirOwn) {
    sources().local_now = [this] {
        const auto seconds = static_cast<int>(now);
        std::tm t{};
        t.tm_year = 126;
        t.tm_mday = 1;
        t.tm_hour = 8 + seconds / 3600 % 12;
        t.tm_min = seconds / 60 % 60;
        t.tm_sec = seconds % 60;
        return t;
    };
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{
        std::make_shared<TextComponent>(placed(
            wxRect(20, 20, 400, 100), TICK_SIZE, {{"text", "Read the passage."}, {"font_size", 30}})),
        std::make_shared<ClockComponent>(
            placed(wxRect(480, 20, 300, 100), TICK_SIZE, {{"show_seconds", true}})),
        timer("digital", wxRect(250, 200, 300, 200), 7200)});
    CanvasFrame<BoardCanvas> view(TICK_SIZE, board);
    BoardCanvas& canvas = view.canvas();
    wxBitmap surface(TICK_SIZE, 32);
    {
        wxMemoryDC dc(surface);
        canvas.render_board(dc, TICK_SIZE);
        const std::size_t extents = canvas.measurer().cached_extents();
        const std::size_t layouts = canvas.text_painter().kept_layouts();
        for (int second = 0; second < 3000; ++second) {
            now += 1.0;
            canvas.on_tick();
            canvas.render_board(dc, TICK_SIZE);
        }
        EXPECT_EQ(canvas.measurer().cached_extents(), extents);
        EXPECT_EQ(canvas.text_painter().kept_layouts(), layouts);
        EXPECT_EQ(canvas.measurer().cached_face_extents(),
                  canvas.measurer().face_extents_capacity());
        EXPECT_EQ(canvas.text_painter().kept_face_layouts(),
                  canvas.text_painter().face_layouts_capacity());
    }
    EXPECT_TRUE(same_image(surface.ConvertToImage(), afresh(canvas)));
}

}  // namespace
}  // namespace lumora
