// Dictionary form of a large lesson: the undo history, the dirty tracker and the recovery copy
// ask for it after every command.
#include <benchmark/benchmark.h>

#include "image_lesson.h"

namespace lumora {
namespace {

// Every kind but the image, so the image-free lesson is a fair baseline.
Lesson big_lesson(int images, std::size_t image_bytes) {
    static const Fields mix[] = {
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
    return generated_lesson(mix, images, image_bytes);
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
