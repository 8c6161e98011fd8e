// Two component commands end to end on the 200-board image lesson (run under Xvfb): Alt+Right
// in the component list and Add text, each through the model, the undo record, the dirty check
// of the title, the list refresh, the views, the sentence and the visibility warning; beside
// them one dictionary form of the same lesson, and each step of the road on its own.
#include <benchmark/benchmark.h>

#include <string>

#include <wx/app.h>

#include "bench_frame.h"
#include "image_lesson.h"
#include "services/layout/geometry.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {
namespace {

using bench::BenchFrame;

// The image lesson on a shown main window, the first component of the current board (a text
// beside the board's image) selected.
BenchFrame* frame_with_the_image_lesson() {
    BenchFrame* frame = bench::new_frame();
    frame->open_lesson(image_lesson());
    frame->refresh_components(false, false, std::vector<std::string>{frame->board->components[0]->id});
    wxYield();
    return frame;
}

wxKeyEvent alt_arrow(int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetAltDown(true);
    return event;
}

// Right, then back Left, so that the box never reaches the edge.
void nudge_back_and_forth(BenchFrame& frame, int& key) {
    wxKeyEvent event = alt_arrow(key);
    frame.on_component_key(event);
    key = key == WXK_RIGHT ? WXK_LEFT : WXK_RIGHT;
}

void BM_LessonToDict(benchmark::State& state) {
    BenchFrame* frame = frame_with_the_image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame->lesson->to_dict());
    }
    bench::destroy(frame);
}
BENCHMARK(BM_LessonToDict)->Unit(benchmark::kMillisecond);

void BM_AltRightEndToEnd(benchmark::State& state) {
    BenchFrame* frame = frame_with_the_image_lesson();
    int key = WXK_RIGHT;
    for (auto _ : state) {
        nudge_back_and_forth(*frame, key);
    }
    bench::destroy(frame);
}
BENCHMARK(BM_AltRightEndToEnd)->Unit(benchmark::kMillisecond);

// The same with the current board's components set out in a grid: the image lesson stacks all
// of them in one box, so its warning names 210 overlaps in some 41,000 characters, which the
// status bar measures to fit on every announcement.
void BM_AltRightEndToEndGridBoard(benchmark::State& state) {
    BenchFrame* frame = frame_with_the_image_lesson();
    const auto& components = frame->board->components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        BoardComponent& c = *components[i];
        c.x = 0.01 + 0.2 * static_cast<double>(i % 5);
        c.y = 0.01 + 0.2 * static_cast<double>(i / 5);
        c.width = 0.15;
        c.height = 0.15;
    }
    frame->history->reset(*frame->lesson);
    frame->refresh_components(false);
    int key = WXK_RIGHT;
    for (auto _ : state) {
        nudge_back_and_forth(*frame, key);
    }
    bench::destroy(frame);
}
BENCHMARK(BM_AltRightEndToEndGridBoard)->Unit(benchmark::kMillisecond);

void BM_AddTextEndToEnd(benchmark::State& state) {
    BenchFrame* frame = frame_with_the_image_lesson();
    wxCommandEvent event;
    for (auto _ : state) {
        frame->on_add_text(event);
        state.PauseTiming();
        frame->board->components.pop_back();
        state.ResumeTiming();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_AddTextEndToEnd)->Unit(benchmark::kMillisecond);

// The steps of the Alt+Right road, each timed alone after an untimed move.
// refresh includes the dirty check of the title; paint is the window's repaint after a refresh,
// which the status bar's update runs at once inside the announcement.
enum class Step { move, record, dirty_check, refresh, announce, warning, paint };

void BM_AltRightStep(benchmark::State& state) {
    const auto step = static_cast<Step>(state.range(0));
    BenchFrame* frame = frame_with_the_image_lesson();
    BoardComponent& target = *frame->selected_component();
    double dx = 0.01;
    for (auto _ : state) {
        if (step != Step::move) {
            state.PauseTiming();
        }
        move(target, dx);
        dx = -dx;
        if (step == Step::paint) {
            frame->refresh_components(false);
        }
        if (step != Step::move) {
            state.ResumeTiming();
        }
        switch (step) {
            case Step::move: break;
            case Step::record: frame->record_lesson(); break;
            case Step::dirty_check: benchmark::DoNotOptimize(frame->document_state->is_dirty(*frame->lesson)); break;
            case Step::refresh: frame->refresh_components(false); break;
            case Step::announce: frame->announce("Moved text. " + describe_geometry(target) + "."); break;
            case Step::warning: frame->announce_visibility_if_broken(); break;
            case Step::paint: frame->Update(); break;
        }
    }
    bench::destroy(frame);
}
BENCHMARK(BM_AltRightStep)
    ->ArgName("step")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
