// Importing and exporting a table of 10,000 rows by 6 columns, beside python3 on the same
// files: our CSV import should take at most half of python3's csv.reader, our workbook import
// less than openpyxl's read-only load; exporting should take at most 50 ms for CSV and 500 ms
// for a workbook. A 100,000-row CSV imported through the main window, with its board drawn in
// the teacher's preview and the pupil view, should take at most 2 s (run under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include "python_runner.h"
#include "table_lessons.h"

#include "services/tables/table_files.h"

namespace lumora {
namespace {

constexpr int ROWS = 10'000;

// A class list: names, marks, notes with commas and quotes now and then.
TableRows marks_table() {
    TableRows rows = {{"Name", "Form", "Test 1", "Test 2", "Average", "Note"}};
    for (int i = 1; i < ROWS; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"Pupil " + n, "Form " + std::to_string(i % 7 + 1), std::to_string(i % 100),
                        std::to_string((i * 7) % 100), std::to_string(i % 100) + ".5",
                        i % 10 == 0 ? "said \"done\", early" : "on time"});
    }
    return rows;
}

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / "lumora-bench-tables";
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

const std::string& table_file(const char* extension) {
    static std::string csv, xlsx;
    std::string& path = std::string(extension) == ".csv" ? csv : xlsx;
    if (path.empty()) {
        path = (folder() / (std::string("marks") + extension)).string();
        const TableComponent table(marks_table());
        export_table_file(table, path);
    }
    return path;
}

void BM_ImportCsv(benchmark::State& state) {
    const std::string& path = table_file(".csv");
    for (auto _ : state) {
        benchmark::DoNotOptimize(import_table_file(path));
    }
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

void BM_ImportXlsx(benchmark::State& state) {
    const std::string& path = table_file(".xlsx");
    for (auto _ : state) {
        benchmark::DoNotOptimize(import_table_file(path));
    }
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    const TableComponent table(marks_table());
    const std::string path = (folder() / "export.csv").string();
    for (auto _ : state) {
        export_table_file(table, path);
    }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
    const TableComponent table(marks_table());
    const std::string path = (folder() / "export.xlsx").string();
    for (auto _ : state) {
        export_table_file(table, path);
    }
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

double python_seconds(const std::string& mode, const std::string& path) {
    return bench::python_seconds("/usr/bin/python3", LUMORA_SOURCE_DIR "/scripts/bench_tables_python.py", mode, path);
}

void python_import(benchmark::State& state, const char* mode, const char* extension) {
    const std::string& path = table_file(extension);
    for (auto _ : state) {
        const double seconds = python_seconds(mode, path);
        if (seconds < 0) {
            state.SkipWithError("/usr/bin/python3 (with openpyxl) could not run the script");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(python_import, PythonCsvReader, "csv", ".csv")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(python_import, PythonOpenpyxlReadOnly, "xlsx", ".xlsx")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The import command on a table of the current board, then both canvases drawn.
void BM_ImportCsvAndDrawItsBoard_100000Rows(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file = (folder() / "register.csv").string();
        export_table_file(TableComponent(bench::numbered_rows(100'000, 6)), file);
        return file;
    }();
    auto prompter = std::make_shared<bench::AnsweringPrompter>();
    prompter->path = path;
    MainFrameSeams seams;
    seams.prompter = prompter;
    bench::TableFrame* frame = bench::new_table_frame(std::move(seams));
    auto table = bench::board_table({{"Name", "Mark"}});
    frame->open_lesson(Lesson({std::make_shared<Board>(std::vector<ComponentPtr>{table}, "Marks")},
                              "Register"));
    frame->on_present();
    wxYield();
    const double cpu = bench::cpu_seconds();
    for (auto _ : state) {
        frame->on_import_table_file(table);
        frame->draw_both();
    }
    state.counters["cpu_s"] =
        benchmark::Counter(bench::cpu_seconds() - cpu, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(table->row_count());
    bench::destroy(frame);
}
BENCHMARK(BM_ImportCsvAndDrawItsBoard_100000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumora
