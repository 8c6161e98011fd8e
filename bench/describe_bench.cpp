// Describing a full board on a real drawing context, as the describe command does.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "components/components.h"
#include "services/access/visibility.h"

namespace {

// The toolkit must be running (under a display) before a context can measure.
bool start_toolkit() {
    // The static runs the start-up once and keeps its result, since the benchmark library may call
    // the benchmark function several times; a failed start stays false and is not tried again.
    static const bool started = [] {
        // Set before wxEntryStart, which uses an application object that already exists.
        wxApp::SetInstance(new wxApp());
        int argc = 0;
        char* argv[] = {nullptr};
        return wxEntryStart(argc, argv);
    }();
    return started;
}

lumora::Board full_board() {
    using namespace lumora;
    Board board;
    for (int i = 0; i < 30; ++i) {
        const double x = (i % 6) / 6.0;
        // The integer division gives the row before the scaling: i = 8 is column 2, row 1, so x is
        // 0.333 and y is 0.2.
        const double y = (i / 6) / 5.0;
        ComponentPtr c;
        // Six columns are a multiple of three, so each column holds a single kind, ten components
        // of each in all.
        switch (i % 3) {
            case 0:
                c = std::make_shared<TextComponent>(
                    "Big Question: what did you learn today? Write two sentences.",
                    Fields{{"font_size", 20}});
                break;
            case 1:
                c = std::make_shared<TableComponent>(
                    TableRows{{"Name", "Score"}, {"Ada", "12"}, {"Noor", "15"}});
                break;
            default:
                c = std::make_shared<QuestionComponent>("What is seven times eight?");
                break;
        }
        c->x = x;
        c->y = y;
        c->width = 1.0 / 6.0;
        c->height = 0.2;
        board.add(c);
    }
    return board;
}

void BM_DescribeBoardOnMemoryDc(benchmark::State& state) {
    if (!start_toolkit()) {
        state.SkipWithError("no display");
        return;
    }
    const lumora::Board board = full_board();
    wxBitmap bitmap(1600, 900);
    // Declared after the bitmap, so the context is destroyed first and never outlives the bitmap
    // selected into it.
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::describe_board(dc, board, wxSize(1600, 900)));
    }
}
BENCHMARK(BM_DescribeBoardOnMemoryDc)->Unit(benchmark::kMillisecond);

}  // namespace
