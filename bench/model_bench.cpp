// Dictionary form of a large lesson: the undo history, the dirty tracker and the recovery copy
// ask for it after every command.
#include <benchmark/benchmark.h>

#include "components/components.h"
#include "core/memory.h"

namespace lumora {
namespace {

Lesson big_lesson(int images, std::size_t image_bytes) {
    keep_freed_memory_for_reuse();  // as the program does at start
    const Fields mix[] = {
        {{"kind", "text"}, {"text", "What did you learn today?"},
         {"spans", {{{"start", 0}, {"end", 4}, {"bold", true}}}}},
        {{"kind", "table"}, {"rows", Fields::array({Fields::array({"a", "b", "c"}),
                                                    Fields::array({"1", "2", "3"})})}},
        {{"kind", "timer"}, {"alert_seconds", {60, 30}}},
        {{"kind", "question"}},
        {{"kind", "list"}, {"items", {"one", "two", "three"}}},
        {{"kind", "clock"}},
        {{"kind", "date"}},
        {{"kind", "traffic_light"}},
        {{"kind", "progress"}},
        {{"kind", "reveal"}},
        {{"kind", "scoreboard"}},
        {{"kind", "random_picker"}, {"names", {"Ada", "Grace", "Alan"}}},
    };
    std::vector<BoardPtr> boards;
    for (int b = 0; b < 200; ++b) {
        Fields comps = Fields::array();
        for (int c = 0; c < 20; ++c) {
            comps.push_back(mix[(b + c) % std::size(mix)]);
        }
        boards.push_back(Board::from_dict({{"name", "Board " + std::to_string(b + 1)},
                                           {"components", comps}}));
    }
    const std::string data(image_bytes, 'A');
    for (int i = 0; i < images; ++i) {
        boards[static_cast<std::size_t>(i)]->add(std::make_shared<ImageComponent>(data));
    }
    return Lesson(std::move(boards), "Big");
}

void BM_LessonToDict(benchmark::State& state) {
    const Lesson lesson = big_lesson(static_cast<int>(state.range(0)), 1 << 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lesson.to_dict());
    }
}
BENCHMARK(BM_LessonToDict)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_LessonRoundTrip(benchmark::State& state) {
    const Lesson lesson = big_lesson(static_cast<int>(state.range(0)), 1 << 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lesson::from_dict(lesson.to_dict()));
    }
}
BENCHMARK(BM_LessonRoundTrip)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
