// The board canvas on a real wxMemoryDC (run under Xvfb): a 1600 by 900 board of 30 components
// of every kind with about 1,500 visible characters. A running timer repaints it ten times a
// second, so a tick and its repaint must leave the GUI thread free (8 ms at most), an
// unchanged repaint costs at most 2 ms, two large embedded images add at most 1 ms, and a tick
// with no running timer costs at most 1 µs and asks for no repaint. A first paint with two
// 1.5 MB images, and an edit repainted on both the editor's and the pupils' canvas, each fit
// in one frame at 60 Hz (16.7 ms).
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/base64.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "bench/wx_bench.h"
#include "components/visit.h"
#include "core/sources.h"
#include "services/layout/layout.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace {

using namespace lumora;

const wxSize SIZE(1600, 900);

const char* const LESSON_TEXT =
    "Plants make their own food by photosynthesis. Their leaves take in light, water from the "
    "roots and carbon dioxide from the air, and give out oxygen. Chlorophyll, the green "
    "pigment, traps the light energy. Which parts of the plant do you think are needed?";

// Counts repaint requests.
class CountingCanvas : public BoardCanvas {
public:
    using BoardCanvas::BoardCanvas;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
        ++refreshes;
        BoardCanvas::Refresh(erase, rect);
    }
    int refreshes = 0;
};

// Six text boxes across the top two fifths of the board, and the other kinds in an 8 by 3
// grid below them, with a little room between boxes.
Fields text_box(int i, Fields named) {
    named["x"] = 0.005 + i / 6.0;
    named["y"] = 0.005;
    named["width"] = 1.0 / 6.0 - 0.01;
    named["height"] = 0.39;
    return named;
}

Fields cell(int i, Fields named = Fields::object()) {
    named["x"] = 0.005 + (i % 8) / 8.0;
    named["y"] = 0.405 + (i / 8) * 0.2;
    named["width"] = 1.0 / 8.0 - 0.01;
    named["height"] = 0.19;
    return named;
}

// A PNG of noise, which does not compress: about the given size in bytes, as base64.
std::string noise_png_base64(std::size_t bytes, unsigned seed) {
    const int side = static_cast<int>(std::sqrt(bytes / 3.0));
    wxImage image(side, side);
    std::mt19937 random(seed);
    unsigned char* data = image.GetData();
    for (int k = 0; k < side * side * 3; ++k) {
        data[k] = static_cast<unsigned char>(random());
    }
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<char> png(out.GetSize());
    out.CopyTo(png.data(), png.size());
    return wxBase64Encode(png.data(), png.size()).utf8_string();
}

struct LessonBoard {
    BoardPtr board;
    std::shared_ptr<TimerComponent> running;
};

LessonBoard classroom_board(bool with_images) {
    std::vector<ComponentPtr> c;
    for (int t = 0; t < 6; ++t) {
        Fields named = text_box(t, {{"text", LESSON_TEXT}, {"font_size", 15}});
        named["spans"] =
            Fields::array({Fields{{"start", 0}, {"end", 6}, {"bold", true}},
                           Fields{{"start", 50}, {"end", 64}, {"background", "#fff59d"}}});
        c.push_back(std::make_shared<TextComponent>(named));
    }
    int i = 0;
    c.push_back(std::make_shared<QuestionComponent>(
        cell(i++, {{"text", "What do leaves need?"}, {"font_size", 30}})));
    c.push_back(std::make_shared<QuestionComponent>(
        cell(i++, {{"text", "Where is the chlorophyll?"}, {"font_size", 30}})));
    for (int l = 0; l < 2; ++l) {
        c.push_back(std::make_shared<ListComponent>(
            cell(i++, {{"items", Fields::array({"Light", "Water", "Carbon dioxide", "Warmth"})},
                       {"ordered", l == 0},
                       {"font_size", 24}})));
    }
    c.push_back(
        std::make_shared<RevealComponent>(cell(i++, {{"prompt", "What gas is given out?"}})));
    c.push_back(
        std::make_shared<RevealComponent>(cell(i++, {{"answer", "Oxygen"}, {"revealed", true}})));
    for (int t = 0; t < 4; ++t) {
        c.push_back(std::make_shared<TableComponent>(
            TableRows{{"Part", "Job"}, {"Root", "Water"}, {"Leaf", "Food"}},
            cell(i++, {{"font_size", 16}})));
    }
    auto running = std::make_shared<TimerComponent>(cell(i++, {{"duration_seconds", 1000000}}));
    running->start();
    c.push_back(running);
    for (const char* style : {"bar", "circle", "digital"}) {
        c.push_back(std::make_shared<TimerComponent>(cell(i++, {{"visual_style", style}})));
    }
    c.push_back(std::make_shared<ClockComponent>(cell(i++)));
    c.push_back(std::make_shared<DateComponent>(cell(i++, {{"font_size", 24}})));
    c.push_back(std::make_shared<TrafficLightComponent>(cell(i++)));
    c.push_back(std::make_shared<ProgressComponent>(cell(i++)));
    c.push_back(std::make_shared<ScoreboardComponent>(cell(i++)));
    c.push_back(std::make_shared<RandomPickerComponent>(cell(i++)));
    c.push_back(std::make_shared<TrafficLightComponent>(cell(i++, {{"state", "red"}})));
    c.push_back(std::make_shared<ProgressComponent>(cell(i++, {{"value", 80}})));
    c.push_back(std::make_shared<ScoreboardComponent>(
        cell(i++, {{"left_name", "Reds"}, {"right_name", "Blues"}})));
    c.push_back(std::make_shared<RandomPickerComponent>(cell(i++, {{"current_choice", "Sam"}})));
    if (with_images) {
        // Over two of the boxes, as a teacher lays a picture beside the text.
        for (unsigned k = 0; k < 2; ++k) {
            c.push_back(std::make_shared<ImageComponent>(
                noise_png_base64(1'500'000, k),
                cell(static_cast<int>(k) * 9, {{"fit_mode", "cover"}})));
        }
    }
    return {std::make_shared<Board>(std::move(c)), running};
}

// The characters drawn whole inside their components.
std::size_t visible_glyphs(const Board& board) {
    wxBitmap scratch(16, 16);
    wxMemoryDC dc(scratch);
    std::size_t count = 0;
    for (const auto& component : board.components) {
        const wxRect rect = component_rect(*component, SIZE.GetWidth(), SIZE.GetHeight());
        if (auto* t = as_kind<TextComponent>(component.get())) {
            for (const auto& g : layout_text(dc, *t, rect).glyphs) {
                count +=
                    g.y + g.height <= rect.GetBottom() + 1 && g.x + g.width <= rect.GetRight() + 1;
            }
            continue;
        }
        std::string shown;
        std::int64_t size = 0;
        bool bold = false;
        if (auto* q = as_kind<QuestionComponent>(component.get())) {
            shown = q->text, size = q->font_size, bold = true;
        } else if (auto* l = as_kind<ListComponent>(component.get())) {
            shown = list_text(*l), size = l->font_size;
        } else if (auto* r = as_kind<RevealComponent>(component.get())) {
            shown = r->revealed ? r->answer : r->prompt, size = r->font_size, bold = true;
        } else {
            continue;
        }
        TextComponent temp(Fields{{"id", "0000000000"}, {"text", shown}, {"font_size", size}});
        temp.bold = bold;
        for (const auto& g : layout_text(dc, temp, rect).glyphs) {
            count += g.y + g.height <= rect.GetBottom() + 1 && g.x + g.width <= rect.GetRight() + 1;
        }
    }
    return count;
}

struct WxStarted {
    WxStarted() { bench::start_wx_once(); }
};

class CanvasFixture : WxStarted {
public:
    explicit CanvasFixture(bool with_images) : lesson(classroom_board(with_images)) {
        sources().monotonic = [this] { return now; };
        lesson.running->start();
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1700, 1000));
        canvas = new CountingCanvas(frame, lesson.board, nullptr, nullptr, nullptr, true);
        frame->Show();
        canvas->SetSize(SIZE);
        canvas->set_selected(lesson.board->components.front()->id);
    }
    ~CanvasFixture() { delete frame; }

    void paint() { canvas->render_board(dc, SIZE, true); }

    double now = 100.0;
    LessonBoard lesson;
    wxFrame* frame;
    CountingCanvas* canvas;
    wxBitmap target{SIZE, 32};
    wxMemoryDC dc{target};
};

// A new canvas's first paint: nothing measured, no image scaled.
void BM_FirstPaint(benchmark::State& state) {
    const bool images = state.range(0) != 0;
    CanvasFixture f(images);
    for (auto _ : state) {
        state.PauseTiming();
        auto* canvas = new CountingCanvas(f.frame, f.lesson.board, nullptr, nullptr, nullptr, true);
        canvas->SetSize(SIZE);
        state.ResumeTiming();
        canvas->render_board(f.dc, SIZE, true);
        state.PauseTiming();
        delete canvas;
        state.ResumeTiming();
    }
    state.counters["glyphs"] = static_cast<double>(visible_glyphs(*f.lesson.board));
}
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole board again after set_board, as after every command.
void BM_PaintAfterSetBoard(benchmark::State& state) {
    CanvasFixture f(state.range(0) != 0);
    f.paint();
    for (auto _ : state) {
        f.canvas->set_board(f.lesson.board);
        f.paint();
    }
}
BENCHMARK(BM_PaintAfterSetBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RepaintUnchanged(benchmark::State& state) {
    CanvasFixture f(false);
    f.lesson.running->pause();
    f.paint();
    for (auto _ : state) {
        f.paint();
    }
}
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond);

// One 100 ms tick of the running timer and the repaint it asks for.
void BM_TickAndRepaint(benchmark::State& state) {
    CanvasFixture f(state.range(0) != 0);
    f.paint();
    for (auto _ : state) {
        f.now += 0.1;
        f.canvas->on_tick();
        f.paint();
    }
    state.counters["repaints"] =
        benchmark::Counter(f.canvas->refreshes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TickAndRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TickWithoutRunningTimer(benchmark::State& state) {
    CanvasFixture f(false);
    f.lesson.running->pause();
    f.paint();
    f.canvas->refreshes = 0;
    for (auto _ : state) {
        f.now += 0.1;
        f.canvas->on_tick();
    }
    state.counters["repaints"] = f.canvas->refreshes;
}
BENCHMARK(BM_TickWithoutRunningTimer)->Unit(benchmark::kMicrosecond);

// An edit of the board, as from the editor, and the repaint of both canvases that show it: the
// editor's preview (selection drawn) and the pupil view. Arg 0 moves the selected text box a
// little (Alt+Right, then back), arg 1 types a character into it (then takes it away).
void BM_EditingRepaintBothCanvases(benchmark::State& state) {
    const bool typing = state.range(0) != 0;
    CanvasFixture f(true);
    f.lesson.running->pause();
    auto* pupil_frame =
        new wxFrame(nullptr, wxID_ANY, "pupils", wxDefaultPosition, wxSize(1700, 1000));
    auto* pupil_view = new BoardCanvas(pupil_frame, f.lesson.board);
    pupil_frame->Show();
    pupil_view->SetSize(SIZE);
    wxBitmap pupil_target(SIZE, 32);
    wxMemoryDC pupil_dc(pupil_target);
    f.paint();
    pupil_view->render_board(pupil_dc, SIZE, false);
    auto& text = static_cast<TextComponent&>(*f.lesson.board->components.front());
    bool forth = true;
    for (auto _ : state) {
        if (typing) {
            if (forth) {
                text.text += "s";
            } else {
                text.text.pop_back();
            }
        } else {
            text.x += forth ? 0.01 : -0.01;
        }
        forth = !forth;
        f.canvas->set_board(f.lesson.board);
        pupil_view->set_board(f.lesson.board);
        f.paint();
        pupil_view->render_board(pupil_dc, SIZE, false);
    }
    pupil_dc.SelectObject(wxNullBitmap);
    delete pupil_frame;
}
BENCHMARK(BM_EditingRepaintBothCanvases)
    ->ArgName("typing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// One step of a mouse drag of a text box across the board, and its repaint.
void BM_DragStep(benchmark::State& state) {
    CanvasFixture f(false);
    f.lesson.running->pause();
    f.paint();
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = 20;
    press.m_y = 20;
    press.m_leftDown = true;
    f.canvas->on_left_down(press);
    int step = 0;
    for (auto _ : state) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.m_x = 20 + (step % 40);
        motion.m_y = 20 + (step % 40);
        motion.m_leftDown = true;
        ++step;
        f.canvas->on_motion(motion);
        f.paint();
    }
    if (f.canvas->HasCapture()) {
        f.canvas->ReleaseMouse();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

}  // namespace
