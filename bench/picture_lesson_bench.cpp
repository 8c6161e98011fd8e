// The first paint of a board of 200 embedded pictures (run under Xvfb): each picture is
// decoded, scaled and drawn once. Pictures of 320 by 240 in the formats the image chooser
// offers, all five together (Arg -1) or one format alone (Arg 0 PNG, 1 JPEG, 2 GIF, 3 BMP,
// 4 TIFF). What a picture costs here is what opening a lesson of them costs on each canvas
// once the decoder has them (they were decoded once before, and are kept by their digest).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/base64.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "bench/wx_bench.h"
#include "services/storage/embedded_images.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace {

using namespace lumora;

const wxSize SIZE(1600, 900);
constexpr int PICTURES = 200;
const wxBitmapType FORMATS[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF,
                                wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF};

// Bands of a few colours, different for every picture, so that no two share a file and a GIF
// needs no reduction of its colours.
std::string picture_base64(wxBitmapType type, int seed) {
    unsigned char r[6], g[6], b[6];
    for (int band = 0; band < 6; ++band) {
        r[band] = static_cast<unsigned char>(band * 40 + seed % 7);
        g[band] = static_cast<unsigned char>(255 - band * 30);
        b[band] = static_cast<unsigned char>(seed * 11);
    }
    wxImage image(320, 240);
    unsigned char* data = image.GetData();
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int band = (x / 40 + y / 30 + seed) % 6;
            unsigned char* p = data + 3 * (y * 320 + x);
            p[0] = r[band];
            p[1] = g[band];
            p[2] = b[band];
        }
    }
    // The GIF encoder takes a palette, not true colour.
    if (type == wxBITMAP_TYPE_GIF) image.SetPalette(wxPalette(6, r, g, b));
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, type)) {
        std::fprintf(stderr, "could not make a picture of type %d\n", static_cast<int>(type));
        std::exit(1);
    }
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return wxBase64Encode(bytes.data(), bytes.size()).utf8_string();
}

// 20 columns by 10 rows of pictures; format -1 takes the five in turn.
BoardPtr picture_board(int format) {
    std::vector<ComponentPtr> components;
    for (int i = 0; i < PICTURES; ++i) {
        const wxBitmapType type = FORMATS[format < 0 ? i % 5 : format];
        Fields named{{"x", (i % 20) / 20.0}, {"y", (i / 20) / 10.0}, {"width", 0.049},
                     {"height", 0.099}, {"source_name", "picture"}};
        components.push_back(std::make_shared<ImageComponent>(picture_base64(type, i), named));
    }
    return std::make_shared<Board>(std::move(components));
}

void BM_FirstPaintOfPictures(benchmark::State& state) {
    bench::start_wx_once();
    const BoardPtr board = picture_board(static_cast<int>(state.range(0)));
    for (const ComponentPtr& c : board->components) {
        if (!load_picture(cached_image_path(static_cast<const ImageComponent&>(*c)))) {
            state.SkipWithError("a picture does not decode");
            return;
        }
    }
    wxFrame* frame = bench::new_canvas_frame(SIZE);
    wxBitmap target(SIZE, 32);
    wxMemoryDC dc(target);
    for (auto _ : state) {
        state.PauseTiming();
        auto* canvas = new BoardCanvas(frame, board, nullptr, nullptr, nullptr, true);
        canvas->SetSize(SIZE);
        state.ResumeTiming();
        // The paint draws placeholders and asks for nothing it must wait for; each picture
        // asks for its redraw when it is ready.
        canvas->render_board(dc, SIZE, true);
        while (canvas->preparing_pictures()) {
            bench::wait_for_events();
        }
        canvas->render_board(dc, SIZE, true);
        state.PauseTiming();
        delete canvas;
        state.ResumeTiming();
    }
    delete frame;
}
BENCHMARK(BM_FirstPaintOfPictures)
    ->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)
    ->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
