// The visibility check runs collisions after every geometry command; aim: 200 components in
// at most 2 ms.
#include <benchmark/benchmark.h>

#include "components/components.h"
#include "services/layout/collisions.h"

namespace {

lumora::Board crowded_board(int count) {
    lumora::Board board;
    for (int i = 0; i < count; ++i) {
        // A grid of overlapping boxes, so that many pairs are kept and described.
        const double x = 0.05 * (i % 18);
        const double y = 0.05 * ((i / 18) % 18);
        board.add(std::make_shared<lumora::TextComponent>(
            "Box", lumora::Fields{{"x", x}, {"y", y}, {"width", 0.12}, {"height", 0.12}}));
    }
    return board;
}

void BM_Collisions(benchmark::State& state) {
    const lumora::Board board = crowded_board(static_cast<int>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        auto found = lumora::collisions(board);
        kept = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["overlaps"] = static_cast<double>(kept);
}
BENCHMARK(BM_Collisions)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
