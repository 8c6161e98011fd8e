// Pictures decoded in the picture decoders (run under Xvfb), each round with pictures never
// decoded before (decodes are kept by digest), timed until every picture is drawn, not only its
// placeholder:
// - boards of icons beside the same boards of PNGs: the first paint of 200 on the preview, and
//   Page Down onto a board of 12 while presenting (Arg 0 PNG, 1 icon; aim: icons within twice
//   the PNGs);
// - the first paint of 200 ordinary pictures (PNG, JPEG, GIF, BMP, TIFF) against decoding them
//   in this process on as many workers (aim: within 1.5 times);
// - the decoders' processor time for a 1600 x 1200 JPEG against the toolkit decoding it in this
//   process (aim: within twice);
// - a board of 300 pictures of which 30 end the decoder that meets them against the same board
//   without them (aim: within twice).
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/base64.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include "bench_frame.h"
#include "components/visit.h"
#include "core/worker_pool.h"
#include "services/storage/image_decoding.h"
#include "tests/support/crafted_pictures.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

const wxBitmapType TYPES[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_ICO};

// A 48 x 48 picture of bands whose colours differ for every seed.
std::string icon_base64(wxBitmapType type, unsigned seed) {
    wxImage image(48, 48);
    unsigned char* data = image.GetData();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            unsigned char* p = data + 3 * (y * 48 + x);
            p[0] = static_cast<unsigned char>(seed * 7 + x * 5);
            p[1] = static_cast<unsigned char>(seed >> 8);
            p[2] = static_cast<unsigned char>(seed * 13 + y * 5);
        }
    }
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, type)) {
        std::fprintf(stderr, "could not make a picture of type %d\n", static_cast<int>(type));
        std::exit(1);
    }
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return wxBase64Encode(bytes.data(), bytes.size()).utf8_string();
}

unsigned next_seed = 1;

// count pictures in a grid of 20 columns.
BoardPtr icon_board(wxBitmapType type, int count) {
    std::vector<ComponentPtr> components;
    for (int i = 0; i < count; ++i) {
        Fields named{{"x", (i % 20) / 20.0}, {"y", (i / 20) / 10.0}, {"width", 0.045},
                     {"height", 0.08}, {"source_name", "icon"}};
        components.push_back(
            std::make_shared<ImageComponent>(icon_base64(type, next_seed++), named));
    }
    return std::make_shared<Board>(std::move(components));
}

// A canvas of the size, painted once with no board: its drawing surfaces are made, as a
// window's are by the board before, and the rounds shown on it time the pictures alone (the
// reference draws straight into the target).
BoardCanvas* painted_canvas(wxFrame* frame, wxDC& dc, const wxSize& size) {
    auto* canvas = new BoardCanvas(frame, std::make_shared<Board>(std::vector<ComponentPtr>{}),
                                   nullptr, nullptr, nullptr, true);
    canvas->SetSize(size);
    canvas->render_board(dc, size, canvas->interactive());
    return canvas;
}

// Paints until the canvas holds every picture: the paint asks for nothing it must wait for,
// and each picture that is ready asks for its own redraw.
void paint_until_drawn(BoardCanvas& canvas, wxDC& dc, const wxSize& size) {
    canvas.render_board(dc, size, canvas.interactive());
    while (canvas.preparing_pictures()) {
        bench::wait_for_events();
    }
    canvas.render_board(dc, size, canvas.interactive());
}

void BM_FirstPaintOf200Icons(benchmark::State& state) {
    bench::start_wx_once();
    const wxBitmapType type = TYPES[state.range(0)];
    const wxSize size(1600, 900);
    wxFrame* frame = bench::new_canvas_frame(size);
    wxBitmap target(size, 32);
    wxMemoryDC dc(target);
    for (auto _ : state) {
        state.PauseTiming();
        auto* canvas = new BoardCanvas(frame, icon_board(type, 200), nullptr, nullptr, nullptr, true);
        canvas->SetSize(size);
        state.ResumeTiming();
        paint_until_drawn(*canvas, dc, size);
        state.PauseTiming();
        delete canvas;
        state.ResumeTiming();
    }
    delete frame;
}
BENCHMARK(BM_FirstPaintOf200Icons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

struct PresentingFrame : bench::BenchFrame {
    using bench::BenchFrame::BenchFrame;
    using MainFrame::present_next;
};

void BM_PageDownOnto12IconsWhilePresenting(benchmark::State& state) {
    bench::start_wx_once();
    const wxBitmapType type = TYPES[state.range(0)];
    bench::fresh_data_folder();
    MainFrameSeams seams;
    seams.speech_output = {};
    auto* frame = new PresentingFrame(std::move(seams));
    frame->Show();
    wxYield();
    constexpr int BOARDS = 40;
    std::vector<BoardPtr> boards;
    for (int b = 0; b < BOARDS; ++b) {
        boards.push_back(icon_board(type, 12));
    }
    frame->open_lesson(Lesson(boards, "Icons"));
    wxCommandEvent present(wxEVT_MENU);
    frame->on_present(present);
    BoardCanvas& canvas = *frame->presentation->canvas;
    {
        wxClientDC dc(&canvas);
        paint_until_drawn(canvas, dc, canvas.GetClientSize());
    }
    int shown = 0;
    for (auto _ : state) {
        if (++shown >= BOARDS) {
            state.SkipWithError("out of boards");
            break;
        }
        frame->present_next();
        wxClientDC dc(&canvas);
        paint_until_drawn(canvas, dc, canvas.GetClientSize());
    }
    bench::destroy(frame);
}
BENCHMARK(BM_PageDownOnto12IconsWhilePresenting)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- Ordinary pictures: the decoders against decoding in the editor's own process ----

// A picture of width x height like a photograph's: smooth shading and fine grain, each seed
// its own.
wxImage photo_like(int width, int height, unsigned seed) {
    wxImage image(width, height);
    unsigned char* p = image.GetData();
    unsigned noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 15) - 8;
            const auto channel = [&](int base) {
                return static_cast<unsigned char>(std::max(0, std::min(255, base + grain)));
            };
            *p++ = channel((x * 255) / width);
            *p++ = channel((y * 255) / height);
            *p++ = channel(static_cast<int>((seed * 37 + x + y) & 255));
        }
    }
    return image;
}

std::string encoded(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    wxImage copy = image.Copy();
    if (type == wxBITMAP_TYPE_JPEG) copy.SetOption(wxIMAGE_OPTION_QUALITY, 85);
    if (type == wxBITMAP_TYPE_GIF) {
        // A GIF holds 256 colours.
        wxPalette* palette = nullptr;
        wxImage fewer;
        wxQuantize::Quantize(copy, fewer, &palette, 256, nullptr,
                             wxQUANTIZE_FILL_DESTINATION_IMAGE);
        fewer.SetPalette(*palette);
        delete palette;
        copy = fewer;
    }
    if (!copy.SaveFile(out, type)) {
        std::fprintf(stderr, "could not make a picture of type %d\n", static_cast<int>(type));
        std::exit(1);
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

const wxBitmapType ORDINARY_TYPES[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF,
                                       wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF};

// count pictures of 320 x 240, never decoded before, the five formats in turn.
std::vector<std::string> ordinary_pictures(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(encoded(photo_like(320, 240, next_seed++), ORDINARY_TYPES[i % 5]));
    }
    return out;
}

// Each picture in a grid of 20 columns; where `ends_decoder` says, a bitmap of height 0 in its
// place, whose assertion ends the decoder that meets it (each bitmap a width of its own, so
// each is decoded).
BoardPtr board_of(const std::vector<std::string>& pictures, int rows = 10) {
    std::vector<ComponentPtr> components;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Fields named{{"x", (i % 20) / 20.0}, {"y", static_cast<double>(i / 20) / rows},
                     {"width", 0.045}, {"height", 0.8 / rows}, {"source_name", "picture"}};
        components.push_back(std::make_shared<ImageComponent>(
            wxBase64Encode(pictures[i].data(), pictures[i].size()).utf8_string(), named));
    }
    return std::make_shared<Board>(std::move(components));
}

// The editor's old road, for reference: every picture decoded and scaled into its box by the
// toolkit on the program's workers, then drawn.
// With through_decoders, the same with each picture decoded by the decoders instead: what
// the decoders cost without what the canvas does beside (its cache files and digests).
void paint_in_process(const std::vector<std::string>& base64, wxDC& dc, const wxSize& size,
                      bool through_decoders = false) {
    const wxSize box(size.GetWidth() * 45 / 1000, size.GetHeight() * 8 / 100);
    std::vector<wxImage> scaled(base64.size());
    WorkerPool::shared().each(base64.size(), [&](std::size_t i) {
        wxLogNull quiet;
        const wxMemoryBuffer bytes = wxBase64Decode(base64[i].data(), base64[i].size());
        wxImage image;
        std::shared_ptr<const picture_decoder::Pixels> pixels;
        if (through_decoders) {
            pixels = decoded_pixels(std::string_view(static_cast<const char*>(bytes.GetData()),
                                                     bytes.GetDataLen()));
            if (!pixels) return;
            image = wxImage(pixels->width, pixels->height,
                            const_cast<unsigned char*>(pixels->rgb.data()), true);
        } else {
            wxMemoryInputStream stream(bytes.GetData(), bytes.GetDataLen());
            if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY)) return;
        }
        const double ratio = std::min(double(box.GetWidth()) / image.GetWidth(),
                                      double(box.GetHeight()) / image.GetHeight());
        scaled[i] = image.Scale(std::max(1, int(image.GetWidth() * ratio)),
                                std::max(1, int(image.GetHeight() * ratio)), wxIMAGE_QUALITY_HIGH);
    });
    dc.Clear();
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        if (!scaled[i].IsOk()) continue;
        dc.DrawBitmap(wxBitmap(scaled[i]), int(i % 20) * size.GetWidth() / 20,
                      int(i / 20) * size.GetHeight() / 10);
    }
}

double children_processor_seconds();
double process_processor_seconds();

// Processor time over the timed parts of the rounds, of this process's threads and of the
// decoders (the dead ones among them), reported as ms a round.
class RoundProcessorTime {
public:
    void start() {
        process_before_ = process_processor_seconds();
        decoders_before_ = children_processor_seconds();
    }
    void stop() {
        process_ += process_processor_seconds() - process_before_;
        decoders_ += children_processor_seconds() - decoders_before_;
    }
    void report(benchmark::State& state) const {
        const double rounds = static_cast<double>(state.iterations());
        state.counters["process_cpu_ms"] = 1000 * process_ / rounds;
        state.counters["decoders_cpu_ms"] = 1000 * decoders_ / rounds;
    }

private:
    double process_before_ = 0, decoders_before_ = 0, process_ = 0, decoders_ = 0;
};

// Arg 0: through the picture decoders, as a canvas draws; 1: the reference, decoded in the
// program itself on as many workers; 2: the reference's road with the decoders decoding. Aim:
// the decoders within 1.5 times the reference.
void BM_FirstPaintOf200OrdinaryPictures(benchmark::State& state) {
    bench::start_wx_once();
    const bool in_process = state.range(0) >= 1;
    const bool through_decoders = state.range(0) == 2;
    const wxSize size(1600, 900);
    wxFrame* frame = bench::new_canvas_frame(size);
    wxBitmap target(size, 32);
    wxMemoryDC dc(target);
    // The decoders running before the first round, as they are once the window is open.
    decoded_pixels(encoded(photo_like(8, 8, next_seed++), wxBITMAP_TYPE_PNG));
    BoardCanvas* canvas = painted_canvas(frame, dc, size);
    RoundProcessorTime processor_time;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> pictures = ordinary_pictures(200);
        BoardPtr board = board_of(pictures);
        std::vector<std::string> base64;
        for (const ComponentPtr& c : board->components) {
            base64.push_back(as_kind<ImageComponent>(*c)->data_base64.str());
        }
        canvas->set_board(board);
        state.ResumeTiming();
        processor_time.start();
        if (in_process) {
            paint_in_process(base64, dc, size, through_decoders);
        } else {
            paint_until_drawn(*canvas, dc, size);
        }
        state.PauseTiming();
        processor_time.stop();
        state.ResumeTiming();
    }
    delete canvas;
    state.counters["workers"] = static_cast<double>(
        std::max(1u, std::min(4u, std::thread::hardware_concurrency() - 1)));
    // On a machine whose cores are all busy, what the wall clock comes to.
    processor_time.report(state);
    delete frame;
}
BENCHMARK(BM_FirstPaintOf200OrdinaryPictures)
    ->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

// The processor time of the process and of every process below it, those it has reaped (the
// decoders that died) among them, in seconds.
double processor_seconds_below(const std::string& pid) {
    double total = 0;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        // Fields 3 to 13, then utime, stime, and the same of the children reaped.
        for (int i = 3; i <= 13 && fields >> field;) ++i;
        double user = 0, system = 0, reaped_user = 0, reaped_system = 0;
        fields >> user >> system >> reaped_user >> reaped_system;
        total += (user + system + reaped_user + reaped_system) /
                 static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (std::string child; children >> child;) total += processor_seconds_below(child);
    }
    return total;
}

// Processor time of the processes this one started (the decoders, and what started them).
double children_processor_seconds() {
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (std::string child; children >> child;) total += processor_seconds_below(child);
    }
    return total;
}

double process_processor_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double thread_processor_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Processor time of decoding a 1600 x 1200 JPEG: in the decoder (its own processor time, read
// from the system) against the toolkit decoding it in this process. Each round a JPEG never
// decoded before. Aim: the decoder within twice the in-process decode (the counters, ms a
// picture).
void BM_ProcessorTimeOfA1600x1200Jpeg(benchmark::State& state) {
    bench::start_wx_once();
    decoded_pixels(encoded(photo_like(8, 8, next_seed++), wxBITMAP_TYPE_PNG));
    double decoder = 0, in_process = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string jpeg = encoded(photo_like(1600, 1200, next_seed++), wxBITMAP_TYPE_JPEG);
        state.ResumeTiming();
        const double before = children_processor_seconds();
        if (!decoded_pixels(jpeg)) state.SkipWithError("not decoded");
        decoder += children_processor_seconds() - before;
        state.PauseTiming();
        const double start = thread_processor_seconds();
        {
            wxMemoryInputStream stream(jpeg.data(), jpeg.size());
            wxImage image;
            if (!image.LoadFile(stream, wxBITMAP_TYPE_JPEG)) state.SkipWithError("not loaded");
        }
        in_process += thread_processor_seconds() - start;
        state.ResumeTiming();
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["decoder_cpu_ms"] = 1000 * decoder / rounds;
    state.counters["in_process_cpu_ms"] = 1000 * in_process / rounds;
}
BENCHMARK(BM_ProcessorTimeOfA1600x1200Jpeg)->Unit(benchmark::kMillisecond)->Iterations(40);

// A board of 300 pictures of which 30 end the decoder that meets them (Arg 1), against the same
// board without those 30 (Arg 0). Aim: within twice.
void BM_FirstPaintOf300PicturesOfWhich30EndTheDecoder(benchmark::State& state) {
    bench::start_wx_once();
    const bool with_enders = state.range(0) == 1;
    const wxSize size(1600, 900);
    wxFrame* frame = bench::new_canvas_frame(size);
    wxBitmap target(size, 32);
    wxMemoryDC dc(target);
    decoded_pixels(encoded(photo_like(8, 8, next_seed++), wxBITMAP_TYPE_PNG));
    static int ender_width = 1;
    BoardCanvas* canvas = painted_canvas(frame, dc, size);
    RoundProcessorTime processor_time;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> pictures;
        for (const std::string& p : ordinary_pictures(270)) {
            if (with_enders && pictures.size() % 10 == 9) {
                pictures.push_back(testing::bitmap_file(ender_width++, 0, 24, 0, 0, "",
                                                        std::string(4, '\x00')));
            }
            pictures.push_back(p);
        }
        canvas->set_board(board_of(pictures, 15));
        state.ResumeTiming();
        processor_time.start();
        paint_until_drawn(*canvas, dc, size);
        state.PauseTiming();
        processor_time.stop();
        state.ResumeTiming();
    }
    delete canvas;
    // What the deaths cost: the decoders' short lives, the starter's forks, the editor's side.
    processor_time.report(state);
    delete frame;
}
BENCHMARK(BM_FirstPaintOf300PicturesOfWhich30EndTheDecoder)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace
}  // namespace lumora
