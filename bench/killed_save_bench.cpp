// A saving process killed at a random moment, again and again: the lesson file must always open
// whole, the ".bak" beside it must always be a whole earlier version, and the next save must
// leave nothing else in the folder. The counters are the trials that broke one of these; every
// one of them should stay at 0.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "components/components.h"
#include "services/storage/persistence.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// One board with a text and an image of about 1.25 MB of base64.
Lesson sample_lesson() {
    std::string data(1280 * 1024, 'A');
    static const char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t k = 0; k < data.size(); ++k) {
        data[k] = ALPHABET[(k * 7 + k / 97) % 64];
    }
    auto board = std::make_shared<Board>();
    board->add(std::make_shared<TextComponent>("Killed while saving"));
    board->add(std::make_shared<ImageComponent>(std::move(data)));
    return Lesson({board}, "Save 0");
}

bool opens(const fs::path& path) {
    try {
        load_lesson(path.string());
        return true;
    } catch (const LessonFileError&) {
        return false;
    }
}

// Saves under new names until it is killed (or, as a safeguard, for ten seconds).
[[noreturn]] void save_forever(Lesson lesson, const fs::path& path) {
    alarm(10);
    for (long n = 1;; ++n) {
        lesson.name = "Save " + std::to_string(n);
        save_lesson(lesson, path.string());
    }
}

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

void BM_KilledWhileSaving(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "lumora-bench-killed";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "lesson.lumora";
    const fs::path backup = folder / "lesson.lumora.bak";
    Lesson lesson = sample_lesson();
    save_lesson(lesson, path.string());
    save_lesson(lesson, path.string());  // so a backup exists from the first trial on

    std::mt19937 chance(20261215);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    long damaged = 0, broken_backups = 0, left_behind = 0, trials = 0;
    for (auto _ : state) {
        for (int trial = 0; trial < state.range(0); ++trial) {
            const pid_t child = fork();
            if (child == 0) {
                save_forever(sample_lesson(), path);
            }
            usleep(static_cast<useconds_t>(delay_us(chance)));
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            ++trials;
            damaged += opens(path) ? 0 : 1;
            broken_backups += opens(backup) ? 0 : 1;
            save_lesson(lesson, path.string());
            left_behind += entries(folder) == 2 ? 0 : 1;
        }
    }
    state.counters["trials"] = static_cast<double>(trials);
    state.counters["damaged_lessons"] = static_cast<double>(damaged);
    state.counters["broken_backups"] = static_cast<double>(broken_backups);
    state.counters["left_behind_after_next_save"] = static_cast<double>(left_behind);
    fs::remove_all(folder);
}
BENCHMARK(BM_KilledWhileSaving)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
