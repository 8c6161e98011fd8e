// Opening a large lesson through the main window (run under Xvfb, one benchmark a process for a
// true peak): Open, the teacher's preview and the pupil view each drawn, the component list and
// the status sentence included. Counters: seconds, peak_rss_mb (the process's peak from just
// before Open), rss_before_mb, open_seconds (how long Open holds the main thread).
// - One very long text: a 50 MB text should be opened and drawn within 10 s and 1 GB at the peak.
// - 300 MB of picture data (200 pictures of 1.5 MB of base64, one board each): open_seconds is
//   how long Open holds the main thread; the pictures themselves are prepared off it.
// - One table of 1,000 rows by 1,000 columns: opened and drawn within 5 s and 1 GB at the peak.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>
#include <wx/app.h>
#include <wx/dcmemory.h>

#include "bench_frame.h"
#include "process_memory.h"
#include "image_lesson.h"
#include "table_lessons.h"
#include "services/storage/persistence.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using bench::Scratch;

const fs::path& folder() {
    static const Scratch scratch = [] {
        const fs::path p =
            fs::temp_directory_path() / ("lumora-bench-long-text-" + std::to_string(getpid()));
        fs::create_directories(p);
        return Scratch{p};
    }();
    return scratch.path;
}

using bench::AnsweringPrompter;

struct Frame : bench::BenchFrame {
    using BenchFrame::BenchFrame;
};

// Prose of the given length in bytes: words, a line break after every 23.
std::string prose(std::size_t length) {
    static const char* words[] = {"The",    "water",  "cycle",   "moves", "rain", "from",
                                  "clouds", "to",     "rivers,", "seas",  "and",  "back",
                                  "again;", "plants", "breathe", "it",    "out.", "Evaporation"};
    std::string out;
    out.reserve(length + 16);
    for (std::size_t i = 0; out.size() < length; ++i) {
        out += words[(i * 7) % std::size(words)];
        out += (i % 23 == 22) ? "\n" : " ";
    }
    out.resize(length);
    return out;
}

std::string lesson_with_text(std::size_t megabytes) {
    const std::string file = (folder() / ("text" + std::to_string(megabytes) + ".json")).string();
    auto text = std::make_shared<TextComponent>(
        prose(megabytes << 20),
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.6}, {"font_size", 28}});
    save_lesson(Lesson({std::make_shared<Board>(std::vector<ComponentPtr>{text}, "Reading")},
                       "Long text"),
                file);
    return file;
}

// The peak resident size starts again from the present one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Opens the lesson at path through the main window and draws both canvases as they paint, at
// their own sizes; the counters say how long Open held the main thread, how long all of it took
// and the peak resident size it reached.
void open_and_draw(benchmark::State& state, const std::string& path) {
    auto prompter = std::make_shared<AnsweringPrompter>();
    prompter->path = path;
    MainFrameSeams seams;
    seams.prompter = prompter;
    auto* frame = bench::new_frame<Frame>(std::move(seams));
    double open_seconds = 0;
    double seconds = 0;
    double before = 0;
    double peak = 0;
    for (auto _ : state) {
        before = bench::status_mb("VmRSS:");
        reset_peak();
        const auto start = std::chrono::steady_clock::now();
        wxCommandEvent event(wxEVT_MENU);
        frame->on_open(event);
        open_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frame->on_present(event);
        for (BoardCanvas* canvas : {frame->preview, frame->presentation->canvas}) {
            const wxSize size = canvas->GetClientSize();
            wxBitmap surface(size, 24);
            wxMemoryDC dc(surface);
            canvas->render_board(dc, size);
        }
        wxYield();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = bench::status_mb("VmHWM:");
    }
    state.counters["open_seconds"] = open_seconds;
    state.counters["seconds"] = seconds;
    state.counters["peak_rss_mb"] = peak;
    state.counters["rss_before_mb"] = before;
    bench::destroy(frame);
}

void BM_OpenAndDrawLongText(benchmark::State& state) {
    open_and_draw(state, lesson_with_text(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_OpenAndDrawLongText)
    ->ArgName("MB")
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// 200 boards of one picture of 1.5 MB of base64 each, and a text: 300 MB of picture data.
std::string lesson_with_pictures() {
    static const Fields mix[] = {{{"kind", "text"}, {"text", "What do you see?"}}};
    const std::string file = (folder() / "pictures.json").string();
    save_lesson(generated_lesson(mix, 200, 1536 * 1024, 200), file);
    return file;
}

void BM_OpenLessonOfPictures(benchmark::State& state) {
    open_and_draw(state, lesson_with_pictures());
}
BENCHMARK(BM_OpenLessonOfPictures)->Unit(benchmark::kSecond)->Iterations(1);

void BM_OpenAndDrawTable_1000x1000(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file = (folder() / "table1000.json").string();
        auto table = bench::board_table(bench::numbered_rows(1000, 1000));
        save_lesson(Lesson({std::make_shared<Board>(std::vector<ComponentPtr>{table}, "Grid")},
                           "Large table"),
                    file);
        return file;
    }();
    open_and_draw(state, path);
}
BENCHMARK(BM_OpenAndDrawTable_1000x1000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace lumora
