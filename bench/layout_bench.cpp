// Layout on a real wxMemoryDC (run under Xvfb): text layout with and without the extent cache,
// text that needs shaping, auto-fit, and a 20 × 6 table.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "services/layout/autofit.h"
#include "services/layout/layout.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxMemoryDC& memory_dc() {
    static const bool started = [] {
        wxApp::SetInstance(new BenchApp());
        int argc = 1;
        char name[] = "layout_bench";
        char* argv[] = {name, nullptr};
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    if (!started) {
        std::abort();
    }
    static wxBitmap bitmap(16, 16);
    static wxMemoryDC dc(bitmap);
    return dc;
}

std::string prose(std::size_t length) {
    static const char* words[] = {"The",    "water",  "cycle",   "moves", "rain", "from",
                                  "clouds", "to",     "rivers,", "seas",  "and",  "back",
                                  "again;", "plants", "breathe", "it",    "out.", "Evaporation"};
    std::string out;
    for (std::size_t i = 0; out.size() < length; ++i) {
        out += words[(i * 7) % std::size(words)];
        out += (i % 23 == 22) ? "\n" : " ";
    }
    out.resize(length);
    return out;
}

std::unique_ptr<lumora::TextComponent> long_text() {
    auto c =
        std::make_unique<lumora::TextComponent>(prose(2000), lumora::Fields{{"font_size", 20}});
    c->spans = {lumora::TextStyleSpan(100, 180, true),
                lumora::TextStyleSpan(900, 960, false, true)};
    return c;
}

const wxRect BOX(80, 45, 1440, 198);

// Uncached: every selection and measurement goes to the context. Per call: what
// layout_text(dc, ...) does, a measurer and so a cache for the one call. Warm: a caller that
// keeps its measurer (a paint, a visibility check) lays out with a warm cache.
enum class Caching { Uncached, PerCall, Warm };

template <Caching mode>
void BM_LayoutText(benchmark::State& state) {
    auto& dc = memory_dc();
    const auto c = long_text();
    lumora::DcMeasurer kept(dc);
    for (auto _ : state) {
        if (mode == Caching::Warm) {
            benchmark::DoNotOptimize(lumora::layout_text(kept, *c, BOX));
        } else {
            lumora::DcMeasurer measurer(dc, mode == Caching::PerCall);
            benchmark::DoNotOptimize(lumora::layout_text(measurer, *c, BOX));
        }
    }
}
BENCHMARK_TEMPLATE(BM_LayoutText, Caching::Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LayoutText, Caching::PerCall)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LayoutText, Caching::Warm)->Unit(benchmark::kMillisecond);

// The same length of text in Arabic, Devanagari and decomposed accents, which is measured and
// drawn in shaped words and clusters, and of Latin text, which is not: with a warm cache.
std::string mixed_scripts(std::size_t code_points) {
    static const char* words[] = {"\u0645\u0631\u062d\u0628\u0627", "\u0628\u0643\u0645",
                                  "Cafe\u0301", "\u0928\u092e\u0938\u094d\u0924\u0947",
                                  "water", "\u0627\u0644\u0645\u0627\u0621"};
    std::string out;
    std::size_t length = 0;
    for (std::size_t i = 0; length < code_points; ++i) {
        const std::string word = words[(i * 5) % std::size(words)];
        out += word + ((i % 23 == 22) ? "\n" : " ");
        for (unsigned char ch : word) {
            length += (ch & 0xC0) != 0x80;
        }
        ++length;
    }
    return out;
}

void BM_LayoutShapedText(benchmark::State& state) {
    auto& dc = memory_dc();
    const lumora::TextComponent c(state.range(0) ? mixed_scripts(2000) : prose(2000),
                                  lumora::Fields{{"font_size", 20}});
    lumora::DcMeasurer kept(dc);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::layout_text(kept, c, BOX));
    }
}
BENCHMARK(BM_LayoutShapedText)->ArgName("shaped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MaximumFittingFontSize(benchmark::State& state) {
    auto& dc = memory_dc();
    const auto c = long_text();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::maximum_fitting_font_size(dc, *c, BOX));
    }
}
BENCHMARK(BM_MaximumFittingFontSize)->Unit(benchmark::kMillisecond);

void BM_LayoutTable20x6(benchmark::State& state) {
    auto& dc = memory_dc();
    lumora::TableRows rows;
    for (int r = 0; r < 20; ++r) {
        std::vector<std::string> row;
        for (int col = 0; col < 6; ++col) {
            row.push_back(prose(static_cast<std::size_t>(8 + (r * 6 + col) % 30)));
        }
        rows.push_back(std::move(row));
    }
    const lumora::TableComponent table(rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::layout_table(dc, table, wxRect(80, 45, 1440, 810)));
    }
}
BENCHMARK(BM_LayoutTable20x6)->Unit(benchmark::kMillisecond);

}  // namespace
