// The teacher's own commands on large lessons (run under Xvfb): the global timer query, the
// private summary, one keystroke of lesson search, the teacher-timer tick and a preset insert.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "bench_frame.h"
#include "components/visit.h"
#include "image_lesson.h"
#include "ui/dialogs/lesson_search_dialog.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {
namespace {

// Always picks the first row, whatever the question.
class FirstRowPrompter : public DialogPrompter {
public:
    std::optional<int> single_choice(wxWindow*, const wxString&, const wxString&,
                                     const wxArrayString&, int) override {
        return 0;
    }
};

MainFrame* frame_with(const Lesson& lesson) {
    MainFrameSeams seams;
    seams.prompter = std::make_shared<FirstRowPrompter>();
    bench::BenchFrame* frame = bench::new_frame(std::move(seams));
    frame->teacher_timer->Stop();
    frame->open_lesson(lesson);
    return frame;
}

// One board of 30 components, ten of them running timers with teacher alerts.
Lesson classroom_lesson() {
    Fields components = Fields::array();
    for (int i = 0; i < 30; ++i) {
        const double x = 0.03 * (i % 10), y = 0.3 * (i / 10);
        if (i % 3 == 0) {
            components.push_back({{"kind", "timer"}, {"x", x}, {"y", y}, {"width", 0.1},
                                  {"height", 0.1}, {"teacher_alerts", true},
                                  {"alert_seconds", {120, 60, 30, 0}}});
        } else {
            components.push_back({{"kind", "text"}, {"text", "Work quietly " + std::to_string(i)},
                                  {"x", x}, {"y", y}, {"width", 0.2}, {"height", 0.1}});
        }
    }
    auto board = Board::from_dict({{"name", "Group work"},
                                   {"teacher_notes", "Ask Sam first"},
                                   {"components", components}});
    return Lesson({board}, "Classroom");
}

void start_timers(MainFrame& frame) {
    for (const ComponentPtr& component : frame.board->components) {
        if (auto timer = as_kind<TimerComponent>(component)) {
            timer->start();
        }
    }
}

void BM_GlobalTimerQuery(benchmark::State& state) {
    MainFrame* frame = frame_with(classroom_lesson());
    start_timers(*frame);
    wxKeyEvent event;
    for (auto _ : state) {
        frame->on_global_timer_query(event);
    }
    bench::destroy(frame);
}
BENCHMARK(BM_GlobalTimerQuery)->Unit(benchmark::kMillisecond);

void BM_TeacherSummary30Components(benchmark::State& state) {
    MainFrame* frame = frame_with(classroom_lesson());
    start_timers(*frame);
    for (auto _ : state) {
        frame->on_teacher_summary();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_TeacherSummary30Components)->Unit(benchmark::kMillisecond);

// One keystroke in the query on the 200-board lesson: the search and the rows.
void BM_SearchKeystroke200Boards(benchmark::State& state) {
    MainFrame* frame = frame_with(image_lesson());
    auto* dialog = new LessonSearchDialog(frame, frame->lesson);
    const wxString queries[] = {"learn", "learn today"};
    int turn = 0;
    wxCommandEvent event;
    for (auto _ : state) {
        dialog->query->ChangeValue(queries[turn++ % 2]);
        dialog->on_search(event);
    }
    dialog->Destroy();
    bench::destroy(frame);
}
BENCHMARK(BM_SearchKeystroke200Boards)->Unit(benchmark::kMillisecond);

// The tick of ten running timers; arg 1 with the presenter console shown.
void BM_TeacherTimerPoll10Timers(benchmark::State& state) {
    MainFrame* frame = frame_with(classroom_lesson());
    start_timers(*frame);
    if (state.range(0) == 1) {
        auto* console = new PresenterConsole(frame);
        frame->presenter_console = console;
        console->Show();
    }
    wxTimerEvent event(*frame->teacher_timer);
    for (auto _ : state) {
        frame->on_teacher_timer_poll(event);
    }
    bench::destroy(frame);
}
BENCHMARK(BM_TeacherTimerPoll10Timers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Insert from a library of 200 presets, read from its file on every call.
void BM_InsertPreset200Entries(benchmark::State& state) {
    MainFrame* frame = frame_with(classroom_lesson());
    const Lesson source = image_lesson();
    for (int i = 0; i < 200; ++i) {
        const auto& components = source.boards[static_cast<std::size_t>(20 + i % 180)]->components;
        frame->component_library->save("Preset " + std::to_string(i),
                                       *components[static_cast<std::size_t>(i) % components.size()]);
    }
    for (auto _ : state) {
        frame->on_insert_component_preset();
        state.PauseTiming();
        frame->board->components.pop_back();
        state.ResumeTiming();
    }
    bench::destroy(frame);
}
BENCHMARK(BM_InsertPreset200Entries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
