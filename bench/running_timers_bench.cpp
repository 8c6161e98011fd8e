// A school day of running timers (run under Xvfb). A digital timer's hour of drawings, on a
// clock of its own, must leave the heap within a few megabytes of where it started; and 60
// real seconds of presenting a board with three running timers, the editor and the pupil view
// both showing it, must cost under 1 % of a core.
#include <malloc.h>
#include <time.h>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "bench_frame.h"
#include "core/sources.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

const wxSize SIZE(1600, 900);

double heap_mb() {
    return static_cast<double>(mallinfo2().uordblks) / 1e6;
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

ComponentPtr timer(const char* style, double x, double y) {
    auto t = std::make_shared<TimerComponent>(Fields{{"duration_seconds", 7200},
                                                     {"visual_style", style},
                                                     {"x", x},
                                                     {"y", y},
                                                     {"width", 0.3},
                                                     {"height", 0.3}});
    t->start();
    return t;
}

// An hour of 100 ms ticks of a running digital timer, each drawn as the paint draws it. The
// heap is read after a first minute, when what any board needs is made, after the hour and
// after a second hour: bounded caches are full by then and grow no more.
void BM_HeapAfterAnHourOfADigitalTimer(benchmark::State& state) {
    bench::start_wx_once();
    ScopedSources saved;
    double now = 0.0;
    sources().monotonic = [&now] { return now; };
    auto board = std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<TextComponent>("Work in pairs"),
                                  timer("digital", 0.35, 0.35)},
        "Group work");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* canvas = new BoardCanvas(frame, board);
    frame->SetClientSize(SIZE);
    canvas->SetSize(SIZE);
    wxBitmap surface(SIZE, 24);
    wxMemoryDC dc(surface);
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            now += 0.1;
            canvas->on_tick();
            canvas->render_board(dc, SIZE);
        }
    };
    double start = 0;
    double hour = 0;
    double two_hours = 0;
    for (auto _ : state) {
        run(600);
        start = heap_mb();
        run(36000);
        hour = heap_mb();
        run(36000);
        two_hours = heap_mb();
    }
    state.counters["heap_start_MB"] = start;
    state.counters["heap_after_hour_MB"] = hour;
    state.counters["growth_MB"] = hour - start;
    state.counters["second_hour_growth_MB"] = two_hours - hour;
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_HeapAfterAnHourOfADigitalTimer)->Unit(benchmark::kSecond)->Iterations(1);

// Runs the event loop for the given real time.
void run_loop_for(int milliseconds) {
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(milliseconds);
    loop.Run();
}

// F5 on a board of three running timers among lesson text, then 60 s of the program left to
// itself: the editor's preview, the pupil view, the component list and the timer polls. With
// the argument 0 the timers are paused: what presenting costs without them.
void BM_CpuOfPresentingThreeTimersFor60s(benchmark::State& state) {
    bench::start_wx_once();
    std::vector<ComponentPtr> components;
    const char* styles[] = {"digital", "bar", "sand"};
    for (int i = 0; i < 3; ++i) {
        auto text = std::make_shared<TextComponent>(
            Fields{{"text", "Task: read the passage and answer the questions."},
                   {"x", 0.02 + i * 0.33},
                   {"y", 0.05},
                   {"width", 0.3},
                   {"height", 0.4}});
        components.push_back(text);
        components.push_back(timer(styles[i], 0.02 + i * 0.33, 0.5));
        if (state.range(0) == 0) {
            static_cast<TimerComponent&>(*components.back()).pause();
        }
    }
    auto current = std::make_shared<Board>(components, "Group work");
    bench::BenchFrame* frame = bench::new_frame();
    frame->open_lesson(Lesson({current}, "Lesson"));
    wxCommandEvent present(wxEVT_MENU);
    frame->on_present(present);
    run_loop_for(2000);  // shown and first painted
    double share = 0;
    for (auto _ : state) {
        const double before = process_cpu_seconds();
        run_loop_for(60000);
        share = (process_cpu_seconds() - before) / 60.0;
    }
    state.counters["cpu_percent_of_a_core"] = share * 100.0;
    bench::destroy(frame);
}
BENCHMARK(BM_CpuOfPresentingThreeTimersFor60s)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace lumora
