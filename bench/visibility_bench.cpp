// The visibility check of a whole board on a real wxMemoryDC (run under Xvfb): it runs after
// every geometry command, so a board of 30 components should take no more than a few ms.
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "services/access/visibility.h"

namespace {

// Times check_board on one fixed board that is built before the timed loop and only read inside
// it. The benchmark first brings the toolkit up through start_wx, which needs this application
// object, then has classroom_board place its components on the grid that box computes. The size of
// the last result is reported as a counter next to the time.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void start_wx() {
    // A static local runs the lambda on the first call only, so later calls just reread the
    // result.
    static const bool started = [] {
        // Set before wxEntryStart, which would otherwise create an application object of its own.
        wxApp::SetInstance(new BenchApp());
        int argc = 1;
        char name[] = "visibility_bench";
        char* argv[] = {name, nullptr};
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    if (!started) {
        std::abort();
    }
}

// Column is i % 6 and row is i / 6, so i = 29 lands at x 0.82, y 0.78. Steps of 0.16 and 0.19 mean
// only boxes wider or taller than that reach their neighbour: 0.17 by 0.2 overlaps by 0.01 each
// way and still ends inside the board.
lumora::Fields box(int i, double w, double h) {
    // A 6 by 5 grid of slightly overlapping boxes, so overlaps are found and described too.
    return {{"x", 0.02 + 0.16 * (i % 6)}, {"y", 0.02 + 0.19 * (i / 6)}, {"width", w},
            {"height", h}};
}

lumora::Board classroom_board() {
    using namespace lumora;
    Board board;
    // Runs on through both loops, so texts take cells 0 to 9 and tables 10 to 14.
    int i = 0;
    for (int t = 0; t < 10; ++t, ++i) {
        auto named = box(i, 0.17, 0.2);
        named["font_size"] = 24 + t;
        board.add(std::make_shared<TextComponent>(
            "The water cycle moves rain from clouds to rivers, seas and back to the sky again.",
            named));
    }
    for (int t = 0; t < 5; ++t, ++i) {
        board.add(std::make_shared<TableComponent>(
            TableRows{{"Planet", "Moons", "Rings"}, {"Mercury", "0", "no"}, {"Earth", "1", "no"},
                      {"Saturn", "146", "yes"}},
            box(i, 0.17, 0.2)));
    }
    // Here i is 15 and stays there; the offsets up to 14 fill cells 15 to 29.
    const ComponentPtr others[] = {
        std::make_shared<ClockComponent>(box(i, 0.1, 0.1)),
        std::make_shared<DateComponent>(box(i + 1, 0.15, 0.1)),
        std::make_shared<ProgressComponent>(box(i + 2, 0.15, 0.1)),
        std::make_shared<ScoreboardComponent>(box(i + 3, 0.17, 0.2)),
        std::make_shared<RandomPickerComponent>(box(i + 4, 0.17, 0.1)),
        std::make_shared<QuestionComponent>("What did you learn today?", box(i + 5, 0.17, 0.15)),
        std::make_shared<ListComponent>(box(i + 6, 0.17, 0.15)),
        std::make_shared<RevealComponent>(box(i + 7, 0.17, 0.15)),
        std::make_shared<TimerComponent>(box(i + 8, 0.1, 0.1)),
        std::make_shared<ImageComponent>(box(i + 9, 0.1, 0.1)),
        std::make_shared<TrafficLightComponent>(box(i + 10, 0.1, 0.15)),
        std::make_shared<ClockComponent>(box(i + 11, 0.17, 0.2)),
        std::make_shared<ProgressComponent>(box(i + 12, 0.17, 0.15)),
        std::make_shared<ScoreboardComponent>(box(i + 13, 0.1, 0.1)),
        std::make_shared<QuestionComponent>("Why does it rain?", box(i + 14, 0.1, 0.1)),
    };
    for (const auto& c : others) {
        board.add(c);
    }
    return board;
}

void BM_CheckBoardOf30(benchmark::State& state) {
    start_wx();
    const lumora::Board board = classroom_board();
    // The bitmap can be tiny because the canvas size is passed to the check separately.
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    const wxSize canvas(1600, 900);
    std::size_t problems = 0;
    for (auto _ : state) {
        auto issues = lumora::check_board(dc, board, canvas);
        problems = issues.size();
        benchmark::DoNotOptimize(issues);
    }
    state.counters["components"] = static_cast<double>(board.components.size());
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_CheckBoardOf30)->Unit(benchmark::kMillisecond);

}  // namespace
