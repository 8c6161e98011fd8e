// Opening and saving the large image lesson, side by side with python3's json on the same file,
// like with like: a load in a fresh process of ours against json.load in a fresh python3, a
// warm load (the same process has loaded before) against a warm json.load, and saving (fsync
// included) against its indented dump, flushed and synced as well. The machine may be busy, so
// each comparison also gives the processor time ("cpu_ms") beside the wall time, and our loads
// the page faults they took ("faults", each a page of fresh memory touched).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

#include "python_runner.h"

#include "image_lesson.h"
#include "core/json_text.h"
#include "core/memory.h"
#include "services/storage/persistence.h"

namespace lumora {
namespace {

// The image lesson of this many boards (200 unless asked) as a file, written once per run.
const std::string& lesson_path(int boards = 200) {
    static std::map<int, std::string> paths;
    auto [it, fresh] = paths.try_emplace(boards);
    if (fresh) {
        const auto folder = std::filesystem::temp_directory_path() / "lumora-bench-lesson";
        std::filesystem::create_directories(folder);
        it->second = (folder / ("big-" + std::to_string(boards) + ".lumora")).string();
        save_lesson(image_lesson(boards), it->second);
    }
    return it->second;
}

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A warm load: this process has loaded the file before (the first, untimed load below).
void BM_LoadLesson(benchmark::State& state) {
    const std::string& path = lesson_path(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(load_lesson(path));
    const long faults = minor_faults();
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_lesson(path));
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - faults),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadLesson)->ArgName("boards")->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SaveLesson(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const std::string path = lesson_path() + ".saved";
    for (auto _ : state) {
        save_lesson(lesson, path);
        // A teacher saves now and then, not many times a second: the file system is given the
        // time it takes to free the backup a save replaced, as it has between two real saves.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bak");
}
BENCHMARK(BM_SaveLesson)->Unit(benchmark::kMillisecond);

// The saving road without the disk: the dictionary form and its text handed over in pieces,
// which is what python3's dump below does too.
void BM_LessonText(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        std::size_t size = 0;
        json::dump_ascii_to(lesson.to_dict(), [&](std::string_view piece) { size += piece.size(); });
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_LessonText)->Unit(benchmark::kMillisecond);

using bench::figure_of;
using bench::reported_figures;
using bench::reported_seconds;
using bench::shell_quoted;

// Sums the figures a comparison command reports beside its seconds, shown per iteration.
struct Beside {
    std::map<std::string, double> sums;
    void add(const bench::Figures& figures, const std::string& name, const std::string& counter,
             double scale = 1) {
        if (const double figure = figure_of(figures, name); figure >= 0) {
            sums[counter] += figure * scale;
        }
    }
    void report(benchmark::State& state) const {
        for (const auto& [counter, sum] : sums) {
            state.counters[counter] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
        }
    }
};

// Each iteration is this program started afresh to load the file once; the time is what it
// measured around the call, as the python3 script measures its own.
void BM_LoadLessonFreshProcess(benchmark::State& state) {
    const std::string& path = lesson_path();
    Beside beside;
    for (auto _ : state) {
        const bench::Figures figures = reported_figures(
            "/proc/" + std::to_string(getpid()) + "/exe --load-once " + shell_quoted(path));
        const double seconds = figure_of(figures, "load");
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(seconds);
        beside.add(figures, "cpu", "cpu_ms", 1e3);
        beside.add(figures, "faults", "faults");
    }
    beside.report(state);
}
BENCHMARK(BM_LoadLessonFreshProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Each iteration is one python3 process; the time is what the script measured around the call.
void python_json(benchmark::State& state, const std::string& mode) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) {
        state.SkipWithError("python3 is not available");
        return;
    }
    const std::string& path = lesson_path();
    Beside beside;
    for (auto _ : state) {
        const bench::Figures figures = reported_figures(
            "python3 " + shell_quoted(LUMORA_SOURCE_DIR "/scripts/bench_json_python.py") + " " +
            mode + " " + shell_quoted(path));
        const double seconds = figure_of(figures, mode);
        if (seconds < 0) {
            state.SkipWithError("the python3 script failed");
            break;
        }
        state.SetIterationTime(seconds);
        beside.add(figures, "cpu", "cpu_ms", 1e3);
    }
    beside.report(state);
}
BENCHMARK_CAPTURE(python_json, PythonJsonLoad, "load")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(python_json, PythonJsonDump, "dump")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// json.load in a python3 process that has loaded the file before, against BM_LoadLesson.
BENCHMARK_CAPTURE(python_json, PythonJsonWarmLoad, "warm-load")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

// "--load-once FILE" loads the file once, as the program does after its start, and prints
// "load <seconds> cpu <seconds> faults <count>" (a fresh process for BM_LoadLessonFreshProcess);
// anything else runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0) {
        lumora::keep_freed_memory_for_reuse();  // as the program's start does
        const long faults = lumora::minor_faults();
        const double cpu = lumora::cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        const auto lesson = lumora::load_lesson(argv[2]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(lesson);
        std::printf("load %.9f cpu %.9f faults %ld\n", took.count(), lumora::cpu_seconds() - cpu,
                    lumora::minor_faults() - faults);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
