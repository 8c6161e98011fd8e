// The legacy table editor on a 200-row by 10-column table, on the real controls under Xvfb:
// opening it, and pasting a 200 by 10 block into it, should take at most 50 ms each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/frame.h>

#include "bench/wx_bench.h"
#include "services/access/announcer.h"
#include "ui/dialogs/table_edit_dialog.h"

namespace lumora {
namespace {

// Numbers count from zero, so grid(200, 10, "cell ") runs from "cell 0.0" to "cell 199.9" and no
// two cells share a text.
TableRows grid(int rows, int columns, const std::string& prefix) {
    TableRows out(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            out[static_cast<std::size_t>(r)].push_back(prefix + std::to_string(r) + "." + std::to_string(c));
        }
    }
    return out;
}

// A 200 by 10 block as a spreadsheet puts it on the clipboard.
std::string tab_separated(const TableRows& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The tab goes before each cell but the first, so a row has no trailing tab that could
            // read as an extra empty column.
            text += (c ? "\t" : "") + row[c];
        }
        text += "\r\n";
    }
    return text;
}

// Held in memory, so the desktop's clipboard is neither read nor changed; with nothing put in
// held, text() gives an empty string, not nullopt.
struct HeldClipboard : ClipboardText {
    std::string held;
    bool open() override { return true; }
    std::optional<std::string> text() override { return held; }
    void close() override {}
};

// The members with initializers are built before the constructor's body starts wx, so a window
// must be made in the body, as parent is.
struct Setup {
    Setup() {
        bench::start_wx_once();
        parent = new wxFrame(nullptr, wxID_ANY, "bench");
    }
    ~Setup() { parent->Destroy(); }
    wxFrame* parent;
    TableComponent table{grid(200, 10, "cell ")};
    Announcer announcer{false, [](const std::string&) {}, Announcer::OutputFactory()};
    HeldClipboard clipboard;
};

void BM_OpenTableEditor(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        // The dialog goes at the end of each pass with the clock running, so closing is timed too.
        auto dialog = std::make_unique<TableEditDialog>(setup.parent, setup.table, setup.announcer,
                                                        setup.clipboard);
        benchmark::DoNotOptimize(dialog.get());
    }
}
BENCHMARK(BM_OpenTableEditor)->Unit(benchmark::kMillisecond);

void BM_PasteBlockIntoTableEditor(benchmark::State& state) {
    Setup setup;
    setup.clipboard.held = tab_separated(grid(200, 10, "new "));
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<TableEditDialog>(setup.parent, setup.table, setup.announcer,
                                                        setup.clipboard);
        // A block laid from here would reach row 299 and column 14, past the table's last row 199
        // and column 9.
        dialog->working.current_row = 100;
        dialog->working.current_column = 5;
        state.ResumeTiming();
        dialog->on_paste_tabular();
        state.PauseTiming();
        // Destroyed while the clock is stopped; left to the end of the scope, it would be timed
        // with the paste.
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteBlockIntoTableEditor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
