// A school day of running timers (run under Xvfb). Hours of drawings of a digital timer and a
// clock with seconds, on a clock of their own, on both canvases that show a board while it is
// presented, must leave the heap where it was after their first minute; and 60 real seconds of
// presenting a board with three running timers, the editor and the pupil view both showing it,
// must cost under 1 % of a core.
#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <ctime>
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

ComponentPtr timer(const char* style, double x, double y, std::int64_t seconds = 7200) {
    auto t = std::make_shared<TimerComponent>(Fields{{"duration_seconds", seconds},
                                                     {"visual_style", style},
                                                     {"x", x},
                                                     {"y", y},
                                                     {"width", 0.3},
                                                     {"height", 0.3}});
    t->start();
    return t;
}

// Hours of 100 ms ticks of a running digital timer beside a clock that shows seconds, each tick
// drawn as the paint draws it on the editor's preview (with its selection) and on the pupil
// view. The heap is read after a first minute, when what any board needs is made, after the
// first hour and after the second: every new time shown is measured and laid out, and what is
// kept of those must stop growing long before the hour is out.
void BM_HeapOverHoursOfATimerAndAClock(benchmark::State& state) {
    bench::start_wx_once();
    ScopedSources saved;
    double now = 0.0;
    sources().monotonic = [&now] { return now; };
    sources().local_now = [&now] {
        // 8:00:00 on a school day, and on from there.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 8;
        t.tm_mday = 14;
        const auto seconds = static_cast<long long>(now);
        t.tm_hour = static_cast<int>(8 + seconds / 3600 % 24);
        t.tm_min = static_cast<int>(seconds / 60 % 60);
        t.tm_sec = static_cast<int>(seconds % 60);
        return t;
    };
    auto text = std::make_shared<TextComponent>("Work in pairs");
    auto clock = std::make_shared<ClockComponent>(Fields{{"show_seconds", true},
                                                         {"x", 0.7},
                                                         {"y", 0.05},
                                                         {"width", 0.25},
                                                         {"height", 0.15}});
    // Five hours: the digits keep their count (300:00 to 178:59) for the hours drawn, since
    // each count is drawn in a size of its own, whose font is made once when first shown.
    auto board = std::make_shared<Board>(
        std::vector<ComponentPtr>{text, timer("digital", 0.35, 0.35, 5 * 3600), clock},
        "Group work");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    const wxSize preview_size(960, 540);
    auto* preview = new BoardCanvas(frame, board, {}, {}, {}, true);
    auto* pupil = new BoardCanvas(frame, board);
    preview->set_selected(text->id);
    frame->SetClientSize(SIZE);
    preview->SetSize(preview_size);
    pupil->SetSize(SIZE);
    wxBitmap preview_surface(preview_size, 24);
    wxMemoryDC preview_dc(preview_surface);
    wxBitmap pupil_surface(SIZE, 24);
    wxMemoryDC pupil_dc(pupil_surface);
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            now += 0.1;
            preview->on_tick();
            pupil->on_tick();
            preview->render_board(preview_dc, preview_size, true);
            pupil->render_board(pupil_dc, SIZE);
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
    state.counters["first_hour_growth_MB"] = hour - start;
    state.counters["second_hour_growth_MB"] = two_hours - hour;
    preview_dc.SelectObject(wxNullBitmap);
    pupil_dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_HeapOverHoursOfATimerAndAClock)->Unit(benchmark::kSecond)->Iterations(1);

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
