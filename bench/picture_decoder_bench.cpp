// Boards of icons beside the same boards of PNGs (run under Xvfb), every picture decoded in the
// picture decoder: the first paint of a board of 200 icons on the preview, and Page Down onto a
// board of 12 icons while presenting, each timed until every picture is drawn, not only its
// placeholder. Each round has pictures never decoded before (the decoder keeps what it
// decoded by digest), so each is really decoded. Arg 0 PNG, 1 icon; aim: icons within twice
// the PNGs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/base64.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "bench_frame.h"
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

// Paints until the canvas holds every picture: the paint asks for nothing it must wait for,
// and each picture that is ready asks for its own redraw.
void paint_until_drawn(BoardCanvas& canvas, wxDC& dc, const wxSize& size) {
    canvas.render_board(dc, size, canvas.interactive());
    while (canvas.preparing_pictures()) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    canvas.render_board(dc, size, canvas.interactive());
}

void BM_FirstPaintOf200Icons(benchmark::State& state) {
    bench::start_wx_once();
    const wxBitmapType type = TYPES[state.range(0)];
    const wxSize size(1600, 900);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1700, 1000));
    frame->Show();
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

}  // namespace
}  // namespace lumora
