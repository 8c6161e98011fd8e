// The grid table editor on a real grid (run under Xvfb): the model's row commands on a large
// table, the structure refresh on a long table, and one fitting cell change checked on a
// client DC, on a small table and on one of 1,000 rows by 100 columns (at most 200 ms).
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "bench/wx_bench.h"
#include "services/access/announcer.h"
#include "services/layout/overflow_guard.h"
#include "ui/menus/popup_menus.h"
#include "ui/prompts/prompter.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace {

using namespace lumora;

std::shared_ptr<TableComponent> table_of(int rows, int cols) {
    TableRows cells(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            cells[static_cast<std::size_t>(r)].push_back("Cell " + std::to_string(r) + "." +
                                                         std::to_string(c));
        }
    }
    return std::make_shared<TableComponent>(cells);
}

// Chooses the entry with this label in every menu it is shown, as a popup would.
class ChoosingMenus : public PopupMenus {
public:
    std::string label;
    void show(wxWindow& owner, wxMenu& menu) override {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->GetItemLabelText() == label) {
                wxMenuInvokingWindowSetter invoking(menu, &owner);
                menu.SendEvent(item->GetId());
                return;
            }
        }
        throw std::logic_error("no menu entry " + label);
    }
};

// A shown main-window stand-in with a preview-sized panel, and the editor on a table.
struct Editor {
    wxFrame* frame;
    wxPanel* preview;
    Announcer announcer{false, {}, []() -> std::unique_ptr<screen_reader::Output> {
                            throw screen_reader::ScreenReaderError("no speech");
                        }};
    DialogPrompter prompter;
    ChoosingMenus menus;
    std::shared_ptr<TableComponent> table;
    TableGridDialog* dialog;

    Editor(std::shared_ptr<TableComponent> table_, TableFitChecker checker,
           const char* policy = "prevent")
        : frame(new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1500, 900))),
          preview(new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(1440, 810))),
          table(std::move(table_)) {
        frame->Show();
        dialog = new TableGridDialog(frame, *table, announcer, policy, std::move(checker), {},
                                     prompter, menus);
        dialog->Show();
        dialog->initial_focus();
        wxYield();
    }
    ~Editor() {
        delete dialog;
        delete frame;
    }
    // The fit checker of the main window: a fresh client DC of the surface pupils see.
    TableFitChecker surface_checker() {
        return [this](const TableComponent& candidate) {
            wxClientDC dc(preview);
            return table_overflow(dc, candidate, preview->GetClientSize());
        };
    }
    void act(const char* label) {
        menus.label = label;
        dialog->on_actions();
    }
};

void BM_ModelInsertRow_1000x20(benchmark::State& state) {
    auto table = table_of(1000, 20);
    for (int i = 0; i < 1000; ++i) {
        table->highlighted_cells.push_back({i, i % 20});
    }
    ComponentGridTable model(*table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.insert_row_after(499));
        state.PauseTiming();
        model.remove_row(500);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ModelInsertRow_1000x20)->Unit(benchmark::kMicrosecond);

void BM_ModelRemoveRow_1000x20(benchmark::State& state) {
    auto table = table_of(1000, 20);
    for (int i = 0; i < 1000; ++i) {
        table->highlighted_cells.push_back({i, i % 20});
    }
    ComponentGridTable model(*table);
    for (auto _ : state) {
        state.PauseTiming();
        model.insert_row_after(499);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.remove_row(500));
    }
}
BENCHMARK(BM_ModelRemoveRow_1000x20)->Unit(benchmark::kMicrosecond);

// A structure action from the menu: the model command, then the structure refresh (table
// attached again, cursor, column sizing, repaint request, focus, sentence).
void BM_StructureRefresh_200x10(benchmark::State& state) {
    bench::start_wx_once();
    Editor editor(table_of(200, 10), {});
    bool insert = true;
    for (auto _ : state) {
        editor.dialog->grid->SetGridCursor(100, 3);
        editor.act(insert ? "Insert row below" : "Delete row");
        insert = !insert;
    }
}
BENCHMARK(BM_StructureRefresh_200x10)->Unit(benchmark::kMillisecond);

// The same with the repaint it asks for carried out.
void BM_StructureRefreshAndPaint_200x10(benchmark::State& state) {
    bench::start_wx_once();
    Editor editor(table_of(200, 10), {});
    bool insert = true;
    for (auto _ : state) {
        editor.dialog->grid->SetGridCursor(100, 3);
        editor.act(insert ? "Insert row below" : "Delete row");
        editor.dialog->Update();
        insert = !insert;
    }
}
BENCHMARK(BM_StructureRefreshAndPaint_200x10)->Unit(benchmark::kMillisecond);

// A cell change the grid reports: candidate, check on a client DC, remembering the safe state.
void BM_FittingCellChange_20x6(benchmark::State& state) {
    bench::start_wx_once();
    auto table = table_of(20, 6);
    table->font_size = 14;
    table->height = 0.9;
    Editor editor(table, {});
    editor.dialog->fit_checker = editor.surface_checker();
    if (!editor.dialog->fit_checker(*table).fits()) {
        state.SkipWithError("the table does not fit the preview");
        return;
    }
    wxGrid& grid = *editor.dialog->grid;
    int i = 0;
    for (auto _ : state) {
        const int row = 1 + i % 19;
        const int col = i % 6;
        editor.dialog->model.SetValue(row, col, "Edit " + std::to_string(i++));
        wxGridEvent changed(grid.GetId(), wxEVT_GRID_CELL_CHANGED, &grid, row, col);
        grid.ProcessWindowEvent(changed);
    }
    if (!editor.dialog->IsShown()) {
        state.SkipWithError("a change did not fit");
    }
}
BENCHMARK(BM_FittingCellChange_20x6)->Unit(benchmark::kMillisecond);

// One cell of a table far larger than its box: the candidate, the check (a warning, as the
// rows overflow) and the safe state kept.
void BM_CellChange_1000x100(benchmark::State& state) {
    bench::start_wx_once();
    auto table = table_of(1000, 100);
    table->height = 0.9;
    Editor editor(table, {}, "warn");
    editor.dialog->fit_checker = editor.surface_checker();
    wxGrid& grid = *editor.dialog->grid;
    int i = 0;
    for (auto _ : state) {
        const int row = 1 + (i * 37) % 999;
        const int col = (i * 13) % 100;
        editor.dialog->model.SetValue(row, col, "Edit " + std::to_string(i++));
        wxGridEvent changed(grid.GetId(), wxEVT_GRID_CELL_CHANGED, &grid, row, col);
        grid.ProcessWindowEvent(changed);
    }
}
BENCHMARK(BM_CellChange_1000x100)->Unit(benchmark::kMillisecond);

}  // namespace
