// The editing flows on a shown main window (run under Xvfb): the fit check the text editor
// runs on every change, the live preview's copy of the board, the road after the text
// editor's OK on the 200-board image lesson, and a table split.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/listbox.h>

#include "bench_frame.h"
#include "components/visit.h"
#include "image_lesson.h"
#include "ui/dialogs/text_edit_dialog.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;

// Answers every editor with OK at once, after typing one more character into a text editor,
// and notes when it answered.
class OkPrompter : public DialogPrompter {
public:
    Clock::time_point answered;
    int show_modal(wxDialog& dialog) override {
        if (auto* text = dynamic_cast<TextEditDialog*>(&dialog)) {
            text->text->AppendText("!");
        }
        answered = Clock::now();
        return wxID_OK;
    }
};

using bench::BenchFrame;

BenchFrame* make_frame(std::shared_ptr<Prompter> prompter = std::make_shared<DialogPrompter>()) {
    MainFrameSeams seams;
    seams.prompter = std::move(prompter);
    return bench::new_frame(std::move(seams));
}

// The pupil window shown with a canvas of 1600 by 900, so a box of 0.9 by 0.22 is 1440 by 198.
PresentationFrame& pupil_window(BenchFrame& frame) {
    PresentationFrame* pupil = frame.ensure_presentation();
    pupil->Show();
    pupil->canvas->SetClientSize(1600, 900);
    pupil->SetClientSize(1600, 900);
    for (int i = 0; i < 5; ++i) {
        wxYield();
    }
    return *pupil;
}

std::string words(std::size_t characters) {
    std::string text;
    for (int i = 0; text.size() < characters; ++i) {
        text += "word" + std::to_string(i % 100) + " ";
    }
    return text.substr(0, characters);
}

void BM_CheckTextCandidate(benchmark::State& state) {
    BenchFrame* frame = make_frame();
    const PresentationFrame& pupil = pupil_window(*frame);
    TextComponent candidate(words(2000), {{"font_size", 36}, {"width", 0.9}, {"height", 0.22}});
    bool fits = true;
    for (auto _ : state) {
        fits = frame->check_text_candidate(candidate).fits();
        benchmark::DoNotOptimize(fits);
    }
    state.counters["canvas_w"] = pupil.canvas->GetClientSize().x;
    state.counters["canvas_h"] = pupil.canvas->GetClientSize().y;
    state.counters["fits"] = fits;
    bench::destroy(frame);
}
BENCHMARK(BM_CheckTextCandidate)->Unit(benchmark::kMillisecond);

// One board of 30 components, 20 of them images of 1.5 MB of base64.
LessonPtr board_of_thirty() {
    auto board = std::make_shared<Board>();
    board->add(std::make_shared<TextComponent>(words(200)));
    for (int i = 0; i < 20; ++i) {
        board->add(std::make_shared<ImageComponent>(std::string(1536 * 1024, 'A'),
                                                    Fields{{"width", 0.1}, {"height", 0.1}}));
    }
    for (int i = 0; i < 9; ++i) {
        board->add(std::make_shared<TableComponent>(TableRows{{"a", "b"}, {"c", "d"}}));
    }
    return std::make_shared<Lesson>(std::vector<BoardPtr>{board});
}

std::shared_ptr<TextComponent> candidate_of(const MainFrame& frame) {
    auto candidate = as_kind<TextComponent>(frame.board->components.front()->clone());
    candidate->text += " typed";
    return candidate;
}

// The copy and handing it to both canvases; the repaint follows at the next paint.
void BM_PreviewTextEditLive(benchmark::State& state) {
    BenchFrame* frame = make_frame();
    pupil_window(*frame);
    frame->open_lesson(board_of_thirty());
    const auto candidate = candidate_of(*frame);
    for (auto _ : state) {
        frame->preview_text_edit_live(candidate);
    }
    bench::destroy(frame);
}
BENCHMARK(BM_PreviewTextEditLive)->Unit(benchmark::kMillisecond);

// The same with both canvases repainted at once.
void BM_PreviewTextEditLiveRepainted(benchmark::State& state) {
    BenchFrame* frame = make_frame();
    PresentationFrame& pupil = pupil_window(*frame);
    frame->open_lesson(board_of_thirty());
    const auto candidate = candidate_of(*frame);
    for (auto _ : state) {
        frame->preview_text_edit_live(candidate);
        frame->preview->Update();
        pupil.canvas->Update();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_PreviewTextEditLiveRepainted)->Unit(benchmark::kMillisecond);

// For comparison: the real board given again and both canvases repainted.
void BM_RealBoardRepainted(benchmark::State& state) {
    BenchFrame* frame = make_frame();
    PresentationFrame& pupil = pupil_window(*frame);
    frame->open_lesson(board_of_thirty());
    for (auto _ : state) {
        frame->preview->set_board(frame->board);
        pupil.canvas->set_board(frame->board);
        frame->preview->Update();
        pupil.canvas->Update();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_RealBoardRepainted)->Unit(benchmark::kMillisecond);

// From the editor's OK to the end of the command: apply, record, refresh, announce, the
// visibility check and the clean-up, on the 200-board image lesson.
void BM_TextEditorOkRoad(benchmark::State& state) {
    auto prompter = std::make_shared<OkPrompter>();
    BenchFrame* frame = make_frame(prompter);
    frame->open_lesson(std::make_shared<Lesson>(image_lesson()));
    frame->component_list->SetSelection(0);  // the board's text
    wxCommandEvent event;
    for (auto _ : state) {
        frame->on_edit_selected(event);
        const auto done = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - prompter->answered).count());
        wxTheApp->ProcessPendingEvents();  // the editor's deferred deletion, outside the road
    }
    bench::destroy(frame);
}
BENCHMARK(BM_TextEditorOkRoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SplitTable(benchmark::State& state) {
    BenchFrame* frame = make_frame();
    TableRows rows(60, {"cell text", "more cell text", "3"});
    auto table = std::make_shared<TableComponent>(rows, Fields{{"height", 0.5}});
    auto lesson = std::make_shared<Lesson>(
        std::vector<BoardPtr>{std::make_shared<Board>(std::vector<ComponentPtr>{table}, "Board 1"),
                              std::make_shared<Board>(std::vector<ComponentPtr>{}, "Board 2")});
    frame->open_lesson(lesson);
    std::int64_t moved = 0;
    for (auto _ : state) {
        frame->on_split_table(table);
        state.PauseTiming();
        moved = 60 - table->row_count();
        table->rows = rows;
        frame->lesson->boards.erase(frame->lesson->boards.begin() + 1);
        frame->history->reset(*frame->lesson);
        state.ResumeTiming();
    }
    state.counters["moved_rows"] = static_cast<double>(moved);
    bench::destroy(frame);
}
BENCHMARK(BM_SplitTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
