// Context menus on the 200-board image lesson (run under Xvfb): building and tearing down a
// table's menu, a right press on a 20 by 6 table, an arrangement of 20 components and a nudge
// chosen from the menu, end to end (record, refresh, warning), and a menu command after many
// popups. Each works on the current board with a 20 by 6 table added on top.
#include <benchmark/benchmark.h>

#include <string>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "bench_frame.h"
#include "image_lesson.h"
#include "services/layout/layout.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

// Dismisses every popup, or chooses the entry with the given label (searched through the
// submenus) and sends its event as a real popup does.
class BenchPopups : public PopupMenus {
public:
    wxString choice;
    void show(wxWindow& owner, wxMenu& menu) override {
        if (choice.empty()) {
            return;
        }
        wxMenu* holder = nullptr;
        const int id = menu.FindItem(choice);
        wxMenuItem* item = menu.FindItem(id, &holder);
        wxMenuInvokingWindowSetter invoking(menu, &owner);
        holder->SendEvent(item->GetId(), -1);
    }
};

struct Bench {
    std::shared_ptr<BenchPopups> popups = std::make_shared<BenchPopups>();
    bench::BenchFrame* frame = nullptr;
    std::shared_ptr<TableComponent> table;

    // On the board of that index: the first boards hold an embedded image.
    explicit Bench(std::int64_t board_index = 100) {
        MainFrameSeams seams;
        seams.popup_menus = popups;
        frame = bench::new_frame(std::move(seams));
        auto lesson = std::make_shared<Lesson>(image_lesson());
        lesson->current_index = board_index;
        Fields rows = Fields::array();
        for (int r = 0; r < 20; ++r) {
            Fields row = Fields::array();
            for (int c = 0; c < 6; ++c) {
                row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            }
            rows.push_back(row);
        }
        table = std::make_shared<TableComponent>(Fields{{"rows", rows}, {"x", 0.0}, {"y", 0.0},
                                                        {"width", 1.0}, {"height", 1.0},
                                                        {"font_size", 12}});
        lesson->current_board_ptr()->add(table);
        frame->open_lesson(lesson);
        wxYield();
    }
    ~Bench() { bench::destroy(frame); }
    void select_rows(int first, int count) {
        frame->component_list->SetSelection(wxNOT_FOUND);
        for (int row = first; row < first + count; ++row) {
            frame->component_list->SetSelection(row);
        }
    }
};

void BM_TableMenuBuildAndTearDown(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        bench.frame->show_component_context_menu(bench.table);
    }
}
BENCHMARK(BM_TableMenuBuildAndTearDown)->Unit(benchmark::kMillisecond);

void BM_RightPressOnATable(benchmark::State& state) {
    Bench bench;
    const wxSize size = bench.frame->preview->GetClientSize();
    const wxRect rect = component_rect(*bench.table, size.x, size.y);
    const wxPoint point(rect.x + rect.width * 3 / 4, rect.y + 5);
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetPosition(point);
    press.SetEventObject(bench.frame->preview);
    for (auto _ : state) {
        bench.frame->preview->ProcessWindowEvent(press);
    }
}
BENCHMARK(BM_RightPressOnATable)->Unit(benchmark::kMillisecond);

// Each round starts from the same spread of left edges.
void BM_AlignLeftTwenty(benchmark::State& state) {
    Bench bench(state.range(0));
    auto& components = bench.frame->board->components;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < 20; ++i) {
            components[i]->x = 0.01 * static_cast<double>(i);
        }
        bench.select_rows(0, 20);
        state.ResumeTiming();
        bench.frame->on_align_selected("left");
    }
}
// Board 0 also repaints an embedded image the toolkit cannot decode.
BENCHMARK(BM_AlignLeftTwenty)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MenuNudgeRight(benchmark::State& state) {
    Bench bench(state.range(0));
    const ComponentPtr card = bench.frame->board->components[3];
    bench.popups->choice = "Right";
    for (auto _ : state) {
        state.PauseTiming();
        card->x = 0.1;
        card->width = 0.2;
        bench.select_rows(3, 1);
        state.ResumeTiming();
        bench.frame->show_component_context_menu(card);
    }
}
BENCHMARK(BM_MenuNudgeRight)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

// A menu command of the window after the given number of popups: closed popups leave nothing
// bound for it to pass by.
void BM_MenuCommandAfterPopups(benchmark::State& state) {
    Bench bench;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        bench.frame->show_component_context_menu(bench.table);
    }
    const int id = bench.frame->GetMenuBar()->FindMenuItem("Layout", "Normal - one percent");
    wxCommandEvent command(wxEVT_MENU, id);
    for (auto _ : state) {
        bench.frame->ProcessWindowEvent(command);
    }
}
BENCHMARK(BM_MenuCommandAfterPopups)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumora
