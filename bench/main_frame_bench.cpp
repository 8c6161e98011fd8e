// The main window's start-up, the recovery offer of the large image lesson and the autosave
// tick that runs every 30 seconds (run under Xvfb).
#include <benchmark/benchmark.h>

#include <string>

#include <wx/app.h>

#include "bench_frame.h"
#include "image_lesson.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {
namespace {

// Says yes to the recovery question; no other question comes in these runs.
class YesPrompter : public DialogPrompter {
public:
    // Answers wxYES whatever the text or the buttons asked for, so no dialog waits for a user
    // during a run.
    int message(wxWindow*, const wxString&, const wxString&, long) override { return wxYES; }
};

// Makes a new prompter at each call, so frames built one after another share none.
MainFrameSeams quiet_seams() {
    MainFrameSeams seams;
    seams.prompter = std::make_shared<YesPrompter>();
    seams.speech_output = {};
    return seams;
}

using bench::destroy;
using bench::fresh_data_folder;

void BM_BuildFrameWithoutRecoveryCopy(benchmark::State& state) {
    bench::start_wx_once();
    fresh_data_folder();
    for (auto _ : state) {
        auto* frame = new MainFrame(quiet_seams());
        // Destroying the frame is left out of the time, which covers the constructor alone.
        state.PauseTiming();
        destroy(frame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildFrameWithoutRecoveryCopy)->Unit(benchmark::kMillisecond);

void BM_BuildFrameInstallingTheImageLessonCopy(benchmark::State& state) {
    bench::start_wx_once();
    fresh_data_folder();
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        state.PauseTiming();
        // Written again before every frame, untimed, so that each constructor finds a copy
        // whatever the frame before it did with the last one.
        save_recovery(lesson, recovery_path().string());
        state.ResumeTiming();
        auto* frame = new MainFrame(quiet_seams());
        state.PauseTiming();
        destroy(frame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildFrameInstallingTheImageLessonCopy)->Unit(benchmark::kMillisecond);

void BM_CleanAutosaveTickOnTheImageLesson(benchmark::State& state) {
    bench::start_wx_once();
    fresh_data_folder();
    auto* frame = new MainFrame(quiet_seams());
    // The lesson is put in by hand, and the next two lines must follow it: board has to point into
    // the new lesson, and document_state has to start from it, so that the lesson counts as
    // unchanged.
    frame->lesson = std::make_shared<Lesson>(image_lesson());
    frame->board = frame->lesson->current_board_ptr();
    frame->document_state = std::make_unique<DocumentState>(*frame->lesson);
    // The handler is called directly with this event, so no iteration waits for the timer; nothing
    // edits the lesson in between, which keeps every tick a clean one.
    wxTimerEvent tick(*frame->autosave_timer);
    for (auto _ : state) {
        frame->on_autosave(tick);
    }
    destroy(frame);
}
BENCHMARK(BM_CleanAutosaveTickOnTheImageLesson)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
