// Board switching and board commands on the 200-board image lesson (run under Xvfb): every
// arrow key in the board list is a whole switch.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>

#include "image_lesson.h"
#include "ui/main_frame/main_frame.h"
#include "wx_bench.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

MainFrame* frame_with_the_image_lesson() {
    bench::start_wx_once();
    static int count = 0;
    const fs::path folder = fs::temp_directory_path() /
                            ("lumora-bench-" + std::to_string(getpid())) / std::to_string(count++);
    fs::create_directories(folder);
    setenv("APPDATA", folder.c_str(), 1);
    MainFrameSeams seams;
    seams.speech_output = {};
    auto* frame = new MainFrame(std::move(seams));
    frame->Show();
    frame->lesson = std::make_shared<Lesson>(image_lesson());
    frame->board = frame->lesson->current_board_ptr();
    frame->history->reset(*frame->lesson);
    frame->document_state = std::make_unique<DocumentState>(*frame->lesson);
    frame->refresh_boards();
    frame->refresh_components(false);
    return frame;
}

void destroy(MainFrame* frame) {
    frame->Destroy();
    wxYield();
}

void BM_SwitchBoard(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    std::int64_t target = 199;
    for (auto _ : state) {
        frame->switch_board(target);
        target = 199 - target;
    }
    destroy(frame);
}
BENCHMARK(BM_SwitchBoard)->Unit(benchmark::kMillisecond);

void BM_NewBlankBoard(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    wxCommandEvent event;
    for (auto _ : state) {
        frame->on_new_board(event);
        state.PauseTiming();
        frame->lesson->remove_board();
        frame->board = frame->lesson->current_board_ptr();
        state.ResumeTiming();
    }
    destroy(frame);
}
BENCHMARK(BM_NewBlankBoard)->Unit(benchmark::kMillisecond);

void BM_RefreshBoards(benchmark::State& state) {
    MainFrame* frame = frame_with_the_image_lesson();
    for (auto _ : state) {
        frame->refresh_boards();
    }
    destroy(frame);
}
BENCHMARK(BM_RefreshBoards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
