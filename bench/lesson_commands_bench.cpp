// The lesson commands of the main window on large inputs (run under Xvfb): Open and Save of the
// 35 MB image lesson beside load_lesson and save_lesson alone (each command should add at most
// 50 ms), Undo on it (at most 100 ms), and the whole table import command, dialog answer to
// visibility warning, on 10,000 rows by 6 columns (at most 1 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>
#include <wx/app.h>

#include "bench_frame.h"
#include "image_lesson.h"
#include "services/storage/persistence.h"
#include "services/tables/table_files.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The run's files, removed when it ends: a 35 MB lesson and its copies.
using bench::Scratch;

const fs::path& folder() {
    static const Scratch scratch = [] {
        const fs::path p = fs::temp_directory_path() / ("lumora-bench-commands-" +
                                                        std::to_string(getpid()));
        fs::create_directories(p / "appdata");
        setenv("APPDATA", (p / "appdata").c_str(), 1);
        return Scratch{p};
    }();
    return scratch.path;
}

using bench::AnsweringPrompter;

struct Frame {
    std::shared_ptr<AnsweringPrompter> prompter = std::make_shared<AnsweringPrompter>();
    bench::BenchFrame* frame = nullptr;

    Frame() {
        MainFrameSeams seams;
        seams.prompter = prompter;
        frame = bench::new_frame(std::move(seams));
    }
    ~Frame() { bench::destroy(frame); }
    void install(Lesson lesson) { frame->open_lesson(std::move(lesson)); }
};

const std::string& lesson_file() {
    static const std::string path = [] {
        const std::string file = (folder() / "big.json").string();
        save_lesson(image_lesson(), file);
        return file;
    }();
    return path;
}

wxCommandEvent menu_event() { return wxCommandEvent(wxEVT_MENU); }

void BM_LoadLessonAlone(benchmark::State& state) {
    const std::string& path = lesson_file();
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_lesson(path));
    }
}
BENCHMARK(BM_LoadLessonAlone)->Unit(benchmark::kMillisecond);

// As Open loads: the lesson open until then stays in memory until the new one has loaded, and
// is freed after.
void BM_LoadLessonBesideOpenOne(benchmark::State& state) {
    const std::string& path = lesson_file();
    LessonPtr open = load_lesson(path);
    for (auto _ : state) {
        LessonPtr next = load_lesson(path);
        open = std::move(next);
    }
}
BENCHMARK(BM_LoadLessonBesideOpenOne)->Unit(benchmark::kMillisecond);

void BM_OnOpen(benchmark::State& state) {
    Frame f;
    f.prompter->path = lesson_file();
    wxCommandEvent event = menu_event();
    for (auto _ : state) {
        f.frame->on_open(event);
    }
}
BENCHMARK(BM_OnOpen)->Unit(benchmark::kMillisecond);

void BM_SaveLessonAlone(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const std::string path = (folder() / "alone.json").string();
    for (auto _ : state) {
        save_lesson(lesson, path);
    }
}
BENCHMARK(BM_SaveLessonAlone)->Unit(benchmark::kMillisecond);

void BM_OnSave(benchmark::State& state) {
    Frame f;
    f.install(image_lesson());
    f.frame->current_path = (folder() / "saved.json").string();
    for (auto _ : state) {
        f.frame->on_save();
    }
}
BENCHMARK(BM_OnSave)->Unit(benchmark::kMillisecond);

void BM_OnUndo(benchmark::State& state) {
    Frame f;
    f.install(image_lesson());
    f.frame->lesson->boards[5]->name = "Renamed";
    f.frame->history->record(*f.frame->lesson);
    for (auto _ : state) {
        f.frame->on_undo();
        state.PauseTiming();
        f.frame->on_redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OnUndo)->Unit(benchmark::kMillisecond);

// 10,000 rows by 6 columns, as the table-file benchmark writes them.
const std::string& table_file(const char* extension) {
    static std::string csv, xlsx;
    std::string& path = std::string(extension) == ".csv" ? csv : xlsx;
    if (path.empty()) {
        TableRows rows = {{"Name", "Form", "Test 1", "Test 2", "Average", "Note"}};
        for (int i = 1; i < 10'000; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({"Pupil " + n, "Form " + std::to_string(i % 7 + 1),
                            std::to_string(i % 100), std::to_string((i * 7) % 100),
                            std::to_string(i % 100) + ".5",
                            i % 10 == 0 ? "said \"done\", early" : "on time"});
        }
        path = (folder() / (std::string("marks") + extension)).string();
        export_table_file(TableComponent(rows), path);
    }
    return path;
}

void import_command(benchmark::State& state, const char* extension) {
    Frame f;
    f.prompter->path = table_file(extension);
    auto table = std::make_shared<TableComponent>();
    f.frame->board->add(table);
    f.frame->refresh_components();
    for (auto _ : state) {
        state.PauseTiming();
        // Each run replaces the original cells, so each records an undo step.
        table->rows = {{"a", "b"}, {"c", "d"}};
        f.frame->history->reset(*f.frame->lesson);
        state.ResumeTiming();
        f.frame->on_import_table_file(table);
    }
}
BENCHMARK_CAPTURE(import_command, ImportCommandCsv, ".csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import_command, ImportCommandXlsx, ".xlsx")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
