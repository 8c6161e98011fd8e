// Opening and saving the large image lesson, side by side with python3's json on the same file,
// like with like: a load in a fresh process of ours against json.load in a fresh python3, a
// warm load (the same process has loaded before) against a warm json.load, and saving (fsync
// included) against its indented dump.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <sstream>
#include <string>
#include "python_runner.h"

#include "image_lesson.h"
#include "core/json_text.h"
#include "services/storage/persistence.h"

namespace lumora {
namespace {

const std::string& lesson_path() {
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "lumora-bench-lesson";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "big.lumora").string();
        save_lesson(image_lesson(), file);
        return file;
    }();
    return path;
}

void BM_LoadLesson(benchmark::State& state) {
    const std::string& path = lesson_path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_lesson(path));
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadLesson)->Unit(benchmark::kMillisecond);

void BM_SaveLesson(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const std::string path = lesson_path() + ".saved";
    for (auto _ : state) {
        save_lesson(lesson, path);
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

using bench::reported_seconds;
using bench::shell_quoted;

double python_seconds(const std::string& mode, const std::string& path) {
    return bench::python_seconds("python3", LUMORA_SOURCE_DIR "/scripts/bench_json_python.py",
                                 mode, path);
}

// Each iteration is this program started afresh to load the file once; the time is what it
// measured around the call, as the python3 script measures its own.
void BM_LoadLessonFreshProcess(benchmark::State& state) {
    const std::string& path = lesson_path();
    for (auto _ : state) {
        const double seconds =
            reported_seconds("/proc/" + std::to_string(getpid()) + "/exe --load-once " +
                                 shell_quoted(path),
                             "load");
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_LoadLessonFreshProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Each iteration is one python3 process; the time is what the script measured around the call.
void python_json(benchmark::State& state, const char* mode) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) {
        state.SkipWithError("python3 is not available");
        return;
    }
    const std::string& path = lesson_path();
    for (auto _ : state) {
        const double seconds = python_seconds(mode, path);
        if (seconds < 0) {
            state.SkipWithError("the python3 script failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(python_json, PythonJsonLoad, "load")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(python_json, PythonJsonDump, "dump")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// json.load in a python3 process that has loaded the file before, against BM_LoadLesson.
void BM_PythonJsonWarmLoad(benchmark::State& state) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) {
        state.SkipWithError("python3 is not available");
        return;
    }
    const std::string& path = lesson_path();
    for (auto _ : state) {
        const double seconds = reported_seconds(
            "python3 " + shell_quoted(LUMORA_SOURCE_DIR "/scripts/bench_json_python.py") +
                " warm-load " + shell_quoted(path) + " 2>/dev/null",
            "warm-load");
        if (seconds < 0) {
            state.SkipWithError("the python3 script failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PythonJsonWarmLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

// "--load-once FILE" loads the file once and prints "load <seconds>" (a fresh process for
// BM_LoadLessonFreshProcess); anything else runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0) {
        const auto start = std::chrono::steady_clock::now();
        const auto lesson = lumora::load_lesson(argv[2]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(lesson);
        std::printf("load %.9f\n", took.count());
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
