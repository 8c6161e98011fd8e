// Dirty tracking and undo history on the large image lesson: both take the whole lesson after
// every command, so their cost must not grow with the embedded images.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "components/components.h"
#include "components/visit.h"
#include "core/json_text.h"
#include "image_lesson.h"
#include "services/storage/autosave.h"
#include "services/storage/document_state.h"
#include "services/storage/history.h"
#include "services/storage/lesson_form.h"

namespace lumora {
namespace {

TextComponent& first_text(const Lesson& lesson) {
    return *as_kind<TextComponent>(*lesson.boards[0]->components[0]);
}

void BM_IsDirty(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const DocumentState tracker(lesson);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.is_dirty(lesson));
    }
}
BENCHMARK(BM_IsDirty)->Unit(benchmark::kMillisecond);

// The whole dictionary form once, the measure the two services above are held to.
void BM_LessonToDict(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lesson.to_dict());
    }
}
BENCHMARK(BM_LessonToDict)->Unit(benchmark::kMillisecond);

// Opening a lesson starts its history, and the dirty tracker takes the history's first snapshot
// as the clean state; Open and New ask the tracker once more, over the whole lesson, before they
// replace it.
void BM_HistoryReset(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    LessonHistory history(lesson);
    for (auto _ : state) {
        history.reset(lesson);
    }
}
BENCHMARK(BM_HistoryReset)->Unit(benchmark::kMillisecond);

void BM_IsDirtyAgainstOpenedSnapshot(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const LessonHistory history(lesson);
    const DocumentState tracker(history);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.is_dirty(lesson));
    }
}
BENCHMARK(BM_IsDirtyAgainstOpenedSnapshot)->Unit(benchmark::kMillisecond);

// The window asks after every command, so usually with a few components changed.
void BM_IsDirtyAfterEdit(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const DocumentState tracker(lesson);
    first_text(lesson).text = "edited";
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.is_dirty(lesson));
    }
}
BENCHMARK(BM_IsDirtyAfterEdit)->Unit(benchmark::kMillisecond);

// What the window would pay without the held image text: serialise everything, then hash.
void BM_PlainSerialiseAndHash(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        const std::string text = json::dump_ascii(lesson.to_dict());
        unsigned char digest[32];
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_PlainSerialiseAndHash)->Unit(benchmark::kMillisecond);

void BM_FullFingerprint(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fingerprint(lesson));
    }
}
BENCHMARK(BM_FullFingerprint)->Unit(benchmark::kMillisecond);

void BM_Record(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    LessonHistory history(lesson);
    long edit = 0;
    for (auto _ : state) {
        first_text(lesson).text = "edit " + std::to_string(edit++);
        history.record(lesson);
    }
}
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);

// The same when the command names the board it changed, as the window's commands do.
void BM_RecordOneBoard(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    LessonHistory history(lesson);
    const Board* changed[] = {lesson.boards[0].get()};
    long edit = 0;
    for (auto _ : state) {
        first_text(lesson).text = "edit " + std::to_string(edit++);
        history.record(lesson, changed);
    }
}
BENCHMARK(BM_RecordOneBoard)->Unit(benchmark::kMillisecond);

// What the window's command road pays after an edit: one form for the history and the tracker.
void BM_CommandAfterEdit(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    LessonHistory history(lesson);
    const DocumentState tracker(lesson);
    long edit = 0;
    for (auto _ : state) {
        first_text(lesson).text = "edit " + std::to_string(edit++);
        const LessonForm form(lesson);
        history.record(form);
        benchmark::DoNotOptimize(tracker.is_dirty(form));
    }
}
BENCHMARK(BM_CommandAfterEdit)->Unit(benchmark::kMillisecond);

// The part of the above that is the form itself.
void BM_LessonForm(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LessonForm(lesson));
    }
}
BENCHMARK(BM_LessonForm)->Unit(benchmark::kMillisecond);

double status_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
        }
    }
    return 0;
}

// Peak resident memory before and after 100 recorded edits of one text.
void BM_HundredRecordsMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Lesson lesson = image_lesson();
        LessonHistory history(lesson);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        const double before = status_mb("VmHWM:");
        for (int i = 0; i < 100; ++i) {
            first_text(lesson).text = "edit " + std::to_string(i);
            history.record(lesson);
        }
        const double after = status_mb("VmHWM:");
        state.counters["peak_before_MB"] = before;
        state.counters["peak_after_MB"] = after;
        state.counters["added_percent"] = 100.0 * (after - before) / before;
    }
}
BENCHMARK(BM_HundredRecordsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with each record naming the one board it changed.
void BM_HundredBoardRecordsMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Lesson lesson = image_lesson();
        LessonHistory history(lesson);
        const Board* changed[] = {lesson.boards[0].get()};
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = status_mb("VmHWM:");
        for (int i = 0; i < 100; ++i) {
            first_text(lesson).text = "edit " + std::to_string(i);
            history.record(lesson, changed);
        }
        const double after = status_mb("VmHWM:");
        state.counters["peak_before_MB"] = before;
        state.counters["peak_after_MB"] = after;
        state.counters["added_percent"] = 100.0 * (after - before) / before;
    }
}
BENCHMARK(BM_HundredBoardRecordsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The autosave's writer writes this every 30 seconds while work is unsaved.
void BM_SaveRecovery(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const std::string path =
        (std::filesystem::temp_directory_path() / "lumora-bench-recovery.json").string();
    for (auto _ : state) {
        save_recovery(lesson, path);
    }
    delete_recovery(path);
}
BENCHMARK(BM_SaveRecovery)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
