// Board export to each format at the export size, the PDF assembly alone, and the outline of
// the large lesson.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "image_lesson.h"
#include "services/export/board_export.h"
#include "services/export/image_pdf.h"
#include "services/export/lesson_export.h"
#include "ui/presentation/board_canvas.h"
#include "wx_bench.h"

namespace {

using namespace lumora;
namespace fs = std::filesystem;

// A busy board drawn by the renderer, as the export command draws it.
wxBitmap board_bitmap() {
    // This runs on each call, as every bitmap benchmark draws its own board and wxWidgets must be
    // running before a window or bitmap is made.
    bench::start_wx_once();
    auto board = std::make_shared<Board>();
    // Positions and sizes are fractions of the board, set so nothing overlaps: this text ends at
    // 0.05 + 0.22 = 0.27, above the row that starts at 0.32.
    board->add(std::make_shared<TextComponent>(
        "Big Question: What did you learn today? Write two sentences about fractions.",
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22}, {"font_size", 36}}));
    board->add(std::make_shared<TableComponent>(
        TableRows{{"Fraction", "Decimal", "Percent"}, {"1/2", "0.5", "50%"}, {"1/4", "0.25", "25%"}},
        Fields{{"x", 0.05}, {"y", 0.32}, {"width", 0.5}, {"height", 0.4}}));
    board->add(std::make_shared<TrafficLightComponent>(
        Fields{{"state", "amber"}, {"x", 0.6}, {"y", 0.32}, {"width", 0.1}, {"height", 0.6}}));
    board->add(std::make_shared<TimerComponent>(
        300, Fields{{"visual_style", "circle"}, {"x", 0.75}, {"y", 0.32}, {"width", 0.2},
                    {"height", 0.3}}));
    board->add(std::make_shared<ProgressComponent>(
        Fields{{"value", 60}, {"x", 0.05}, {"y", 0.78}, {"width", 0.5}, {"height", 0.17}}));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* canvas = new BoardCanvas(frame, board);
    wxBitmap bitmap = canvas->render_bitmap(EXPORT_WIDTH, EXPORT_HEIGHT);
    // The frame is never shown and serves only as the canvas's parent. The bitmap outlives it
    // because wxBitmap counts references to its pixel data.
    frame->Destroy();
    return bitmap;
}

fs::path out_dir() {
    // Made on the first call and kept for the process, so all the benchmarks write into one
    // folder.
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "lumora-export-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds
        // the real folder name.
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return dir;
}

void BM_SaveBitmap(benchmark::State& state, const char* kind) {
    // Drawn before the loop, so only the encoding and the write are timed.
    const wxBitmap bitmap = board_bitmap();
    // The kind is both extension and format: "png" writes board.png, over the same file in each
    // iteration.
    const std::string path = (out_dir() / (std::string("board.") + kind)).string();
    for (auto _ : state) {
        save_bitmap(bitmap, path, kind);
    }
}
BENCHMARK_CAPTURE(BM_SaveBitmap, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveBitmap, jpeg, "jpeg")->Unit(benchmark::kMillisecond);

void BM_SaveBitmapPdf(benchmark::State& state) {
    const wxBitmap bitmap = board_bitmap();
    const std::string path = (out_dir() / "board.pdf").string();
    for (auto _ : state) {
        save_bitmap_pdf(bitmap, path);
    }
}
BENCHMARK(BM_SaveBitmapPdf)->Unit(benchmark::kMillisecond);

void BM_JpegPdfBytes60K(benchmark::State& state) {
    // 61,440 bytes that only begin like a JPEG, with its start marker FF D8. No picture is
    // encoded, which leaves the PDF assembly to be timed.
    std::string jpeg(60 * 1024, 'j');
    jpeg[0] = '\xFF';
    jpeg[1] = '\xD8';
    for (auto _ : state) {
        benchmark::DoNotOptimize(jpeg_pdf_bytes(jpeg, EXPORT_WIDTH, EXPORT_HEIGHT));
    }
}
BENCHMARK(BM_JpegPdfBytes60K)->Unit(benchmark::kMicrosecond);

void BM_LessonOutline200Boards(benchmark::State& state) {
    // Built once, outside the timing: 200 × 20 components plus 20 images, 4,020 in all.
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lesson_outline(lesson));
    }
}
BENCHMARK(BM_LessonOutline200Boards)->Unit(benchmark::kMillisecond);

}  // namespace
