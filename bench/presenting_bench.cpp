// Presenting: the console refresh that runs four times a second while the console is shown, and
// F5's whole road on the 200-board lesson, the pupil canvas painted (run under Xvfb).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <wx/app.h>
#include <wx/dcclient.h>

#include "bench_frame.h"
#include "core/sources.h"
#include "image_lesson.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {
namespace {

// The current board of a teacher's lesson: three running timers among other components.
Lesson timers_lesson() {
    std::vector<ComponentPtr> components;
    for (const char* style : {"digital", "circle", "sand"}) {
        components.push_back(std::make_shared<TextComponent>("Task"));
        components.push_back(std::make_shared<TimerComponent>(
            Fields{{"duration_seconds", 3600}, {"running", true}, {"visual_style", style}}));
    }
    auto current = std::make_shared<Board>(components, "Group work", "Check pairs at the back.");
    auto next = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Plenary");
    return Lesson({current, next}, "Lesson");
}

void refresh_console(benchmark::State& state, double seconds_per_call) {
    bench::start_wx_once();
    ScopedSources saved;
    double now = 0.0;
    // Within the hour the timers run, so the times shown keep changing.
    sources().monotonic = [&now, seconds_per_call] {
        return now = std::fmod(now + seconds_per_call, 3000.0);
    };
    // Made after the clock is in place, so the timers started on it.
    const Lesson lesson = timers_lesson();
    auto* console = new PresenterConsole(nullptr);
    console->Show();
    for (auto _ : state) {
        console->update_lesson(lesson);
    }
    console->Destroy();
    wxYield();
}

// Aim: at most 0.2 ms, whether the times shown changed since the last refresh or not.
void BM_ConsoleRefreshThreeRunningTimers(benchmark::State& state) { refresh_console(state, 0.0); }
BENCHMARK(BM_ConsoleRefreshThreeRunningTimers)->Unit(benchmark::kMicrosecond);

void BM_ConsoleRefreshThreeTimersEverySecondChanged(benchmark::State& state) {
    refresh_console(state, 1.0 / 3.0);
}
BENCHMARK(BM_ConsoleRefreshThreeTimersEverySecondChanged)->Unit(benchmark::kMicrosecond);

MainFrame* frame_with_image_lesson() {
    bench::BenchFrame* frame = bench::new_frame();
    frame->open_lesson(image_lesson());
    return frame;
}

// F5 until pupils see the board: the pupil window made (first time) or brought forward, the
// canvas painted.
void present(MainFrame& frame) {
    wxCommandEvent event(wxEVT_MENU);
    frame.on_present(event);
    // What the canvas's paint handler draws, drawn now: a GTK 3 paint waits for the frame clock.
    BoardCanvas& canvas = *frame.presentation->canvas;
    wxClientDC dc(&canvas);
    canvas.render_board(dc, canvas.GetClientSize());
}

// Aim: at most 50 ms for the first F5, which makes the pupil window.
void BM_FirstF5OnTheImageLesson(benchmark::State& state) {
    bench::start_wx_once();
    MainFrame* frame = frame_with_image_lesson();
    for (auto _ : state) {
        present(*frame);
        state.PauseTiming();
        frame->presentation->Destroy();
        frame->presentation.Release();
        wxYield();
        state.ResumeTiming();
    }
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_FirstF5OnTheImageLesson)->Unit(benchmark::kMillisecond);

void BM_F5AgainOnTheImageLesson(benchmark::State& state) {
    bench::start_wx_once();
    MainFrame* frame = frame_with_image_lesson();
    present(*frame);
    for (auto _ : state) {
        present(*frame);
    }
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_F5AgainOnTheImageLesson)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
