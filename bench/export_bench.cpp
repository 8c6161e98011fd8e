// Board export to each format at the export size, the PDF assembly alone, and the outline of
// the large lesson.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "image_lesson.h"
#include "services/export/board_export.h"
#include "services/export/image_pdf.h"
#include "services/export/lesson_export.h"
#include "wx_bench.h"

namespace {

using namespace lumora;
namespace fs = std::filesystem;

// A busy board: coloured boxes and several lines of large text, as the renderer draws them.
wxBitmap board_bitmap() {
    bench::start_wx_once();
    wxBitmap bitmap(EXPORT_WIDTH, EXPORT_HEIGHT, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(wxColour(240, 244, 255)));
    dc.DrawRectangle(80, 60, 1440, 240);
    dc.SetBrush(wxBrush(wxColour(200, 30, 30)));
    dc.DrawEllipse(1200, 420, 300, 300);
    dc.SetFont(wxFontInfo(36).FaceName("DejaVu Sans"));
    dc.SetTextForeground(wxColour(20, 20, 20));
    for (int line = 0; line < 8; ++line) {
        dc.DrawText("Big Question: What did you learn today? Line " + std::to_string(line), 100,
                    80 + line * 90);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

fs::path out_dir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "lumora-export-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return dir;
}

void BM_SaveBitmap(benchmark::State& state, const char* kind) {
    const wxBitmap bitmap = board_bitmap();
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
    std::string jpeg(60 * 1024, 'j');
    jpeg[0] = '\xFF';
    jpeg[1] = '\xD8';
    for (auto _ : state) {
        benchmark::DoNotOptimize(jpeg_pdf_bytes(jpeg, EXPORT_WIDTH, EXPORT_HEIGHT));
    }
}
BENCHMARK(BM_JpegPdfBytes60K)->Unit(benchmark::kMicrosecond);

void BM_LessonOutline200Boards(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lesson_outline(lesson));
    }
}
BENCHMARK(BM_LessonOutline200Boards)->Unit(benchmark::kMillisecond);

}  // namespace
