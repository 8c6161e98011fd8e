// Board switching and board commands on the 200-board image lesson (run under Xvfb): every
// arrow key in the board list is a whole switch.
#include <benchmark/benchmark.h>

#include <string>

#include <wx/app.h>

#include "bench_frame.h"
#include "image_lesson.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {
namespace {

MainFrame* frame_with_the_image_lesson() {
    bench::BenchFrame* frame = bench::new_frame();
    frame->open_lesson(image_lesson());
    return frame;
}

void BM_SwitchBoard(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    std::int64_t target = 199;
    for (auto _ : state) {
        frame->switch_board(target);
        target = 199 - target;
    }
    bench::destroy(frame);
}
BENCHMARK(BM_SwitchBoard)->Unit(benchmark::kMillisecond);

void BM_NewBlankBoard(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    for (auto _ : state) {
        frame->on_new_board();
        state.PauseTiming();
        frame->lesson->remove_board();
        frame->board = frame->lesson->current_board_ptr();
        state.ResumeTiming();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_NewBlankBoard)->Unit(benchmark::kMillisecond);

void BM_RefreshBoards(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    for (auto _ : state) {
        frame->refresh_boards();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_RefreshBoards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
