// One board of 100,000 small components (a file of about 9 MB), as a shared lesson may hold
// one: read by load_lesson alone, and opened through the main window's Open command with the
// window painted afterwards (run under Xvfb). Opening should take at most 10 s; the processor
// time ("cpu_s") is given beside the wall time, as the machine may be busy. Page Down onto a
// board of one 100,000-row table and back, both canvases drawn each way, should take at most
// 100 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>
#include <wx/app.h>

#include "bench_frame.h"
#include "table_lessons.h"
#include "components/components.h"
#include "services/storage/persistence.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

constexpr int COMPONENTS = 100'000;

using bench::Scratch;

// Small components of a few kinds, each in a cell of a 400 by 250 grid over the board.
const std::string& lesson_file() {
    static const Scratch scratch{fs::temp_directory_path() /
                                 ("lumora-bench-large-board-" + std::to_string(getpid()))};
    static const std::string path = [] {
        fs::create_directories(scratch.path);
        auto board = std::make_shared<Board>();
        board->name = "Many";
        for (int i = 0; i < COMPONENTS; ++i) {
            const Fields at = {{"x", (i % 400) / 400.0},
                               {"y", (i / 400) / 250.0},
                               {"width", 1 / 500.0},
                               {"height", 1 / 300.0}};
            switch (i % 4) {
            case 0:
                board->components.push_back(std::make_shared<TextComponent>("Item " + std::to_string(i), at));
                break;
            case 1:
                board->components.push_back(std::make_shared<QuestionComponent>(at));
                break;
            case 2:
                board->components.push_back(std::make_shared<ClockComponent>(at));
                break;
            default:
                board->components.push_back(std::make_shared<ProgressComponent>(at));
                break;
            }
        }
        const std::string file = (scratch.path / "many.json").string();
        save_lesson(Lesson({board}, "Many"), file);
        return file;
    }();
    return path;
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_LoadLargeBoard(benchmark::State& state) {
    const std::string& path = lesson_file();
    const double cpu = cpu_seconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_lesson(path));
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["cpu_s"] = benchmark::Counter(cpu_seconds() - cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadLargeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

using bench::AnsweringPrompter;

// The Open command, and the window painted with the board it shows.
void BM_OpenLargeBoard(benchmark::State& state) {
    auto prompter = std::make_shared<AnsweringPrompter>();
    prompter->path = lesson_file();
    MainFrameSeams seams;
    seams.prompter = prompter;
    bench::BenchFrame* frame = bench::new_frame(std::move(seams));
    wxCommandEvent event(wxEVT_MENU);
    const double cpu = cpu_seconds();
    for (auto _ : state) {
        frame->on_open(event);
        frame->Refresh();
        frame->Update();
        wxYield();
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu_seconds() - cpu, benchmark::Counter::kAvgIterations);
    state.counters["components"] = static_cast<double>(frame->lesson->current_board().components.size());
    bench::destroy(frame);
}
BENCHMARK(BM_OpenLargeBoard)->Unit(benchmark::kMillisecond)->Iterations(2);

// Opening a lesson of one small board where the large board was shown: the component list
// lets go of its 100,000 rows.
void BM_OpenSmallAfterLargeBoard(benchmark::State& state) {
    static const std::string small = [] {
        const std::string file = lesson_file() + ".small.json";
        auto board = std::make_shared<Board>();
        board->components.push_back(std::make_shared<TextComponent>("One"));
        save_lesson(Lesson({board}, "Small"), file);
        return file;
    }();
    auto prompter = std::make_shared<AnsweringPrompter>();
    MainFrameSeams seams;
    seams.prompter = prompter;
    bench::BenchFrame* frame = bench::new_frame(std::move(seams));
    wxCommandEvent event(wxEVT_MENU);
    for (auto _ : state) {
        state.PauseTiming();
        prompter->path = lesson_file();
        frame->on_open(event);
        wxYield();
        prompter->path = small;
        state.ResumeTiming();
        frame->on_open(event);
        wxYield();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_OpenSmallAfterLargeBoard)->Unit(benchmark::kMillisecond)->Iterations(1);

// Page Down onto the table's board and Page Up back, with the pupil view open.
void BM_PageDownOntoTableAndBack_100000Rows(benchmark::State& state) {
    bench::TableFrame* frame = bench::new_table_frame();
    auto intro = std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<TextComponent>("Today: the register")}, "Intro");
    auto marks = std::make_shared<Board>(
        std::vector<ComponentPtr>{bench::board_table(bench::numbered_rows(100'000, 6))}, "Marks");
    frame->open_lesson(Lesson({intro, marks}, "Register"));
    frame->on_present();
    wxYield();
    frame->draw_both();
    const double cpu = cpu_seconds();
    for (auto _ : state) {
        frame->switch_board(1);
        frame->draw_both();
        frame->switch_board(0);
        frame->draw_both();
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu_seconds() - cpu, benchmark::Counter::kAvgIterations);
    bench::destroy(frame);
}
BENCHMARK(BM_PageDownOntoTableAndBack_100000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace lumora
