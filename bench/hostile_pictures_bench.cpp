// Refusing what a small file declares past the picture cap, and what is no regular file, before
// anything decodes or reads it: a 20000 x 20000 TIFF, a GIF with one 20000 x 20000 frame and a
// 12000 x 12000 run-length TGA through the canvas's loader, and a pipe and a link to /dev/zero
// as a lesson. Each should end within a second and about 100 MB; the counter peak_rss_mb is the
// process's peak so far, so run one benchmark at a time to read its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <wx/image.h>
#include <wx/init.h>

#include "core/errors.h"
#include "platform/file_io.h"
#include "services/storage/persistence.h"
#include "tests/support/crafted_pictures.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = [] {
        auto p = fs::temp_directory_path() / "lumora-bench-pictures";
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return path;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void refused_picture(benchmark::State& state, const std::string& bytes) {
    static wxInitializer toolkit;
    wxInitAllImageHandlers();
    const fs::path file = folder() / "picture.png";
    file_io::write_file_synced(file, bytes);
    for (auto _ : state) {
        if (load_picture(file.string())) {
            state.SkipWithError("decoded");
        }
    }
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_RefuseVastTiff(benchmark::State& state) {
    refused_picture(state, testing::packbits_tiff(20000, 20000));
}
BENCHMARK(BM_RefuseVastTiff)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseVastGifFrame(benchmark::State& state) {
    refused_picture(state, testing::vast_frame_gif(20000, 20000));
}
BENCHMARK(BM_RefuseVastGifFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseVastTga(benchmark::State& state) {
    refused_picture(state, testing::rle_tga(12000, 12000));
}
BENCHMARK(BM_RefuseVastTga)->Unit(benchmark::kMillisecond)->Iterations(3);

void refused_lesson(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        try {
            load_lesson(file_io::path_text(path));
            state.SkipWithError("opened");
        } catch (const LessonFileError&) {
        }
    }
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_RefusePipeAsLesson(benchmark::State& state) {
    const fs::path pipe = folder() / "pipe.json";
    ::mkfifo(pipe.c_str(), 0600);
    refused_lesson(state, pipe);
}
BENCHMARK(BM_RefusePipeAsLesson)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseDevZeroAsLesson(benchmark::State& state) {
    const fs::path link = folder() / "zero.json";
    std::error_code ignored;
    fs::create_symlink("/dev/zero", link, ignored);
    refused_lesson(state, link);
}
BENCHMARK(BM_RefuseDevZeroAsLesson)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumora
