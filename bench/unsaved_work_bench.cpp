// Dirty tracking and undo history on the large image lesson: both take the whole lesson after
// every command, so their cost must not grow with the embedded images.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <fstream>
#include <string>

#include "components/components.h"
#include "core/json_text.h"
#include "core/memory.h"
#include "services/document_state.h"
#include "services/history.h"

namespace lumora {
namespace {

// 200 boards of 20 mixed components and 20 images of 1.5 MB of base64 each: about 35 MB.
Lesson image_lesson() {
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
        {{"kind", "scoreboard"}},
        {{"kind", "random_picker"}, {"names", {"Ada", "Grace", "Alan"}}},
    };
    std::vector<BoardPtr> boards;
    for (int b = 0; b < 200; ++b) {
        Fields comps = Fields::array();
        for (int c = 0; c < 20; ++c) {
            comps.push_back(mix[(b + c) % std::size(mix)]);
        }
        boards.push_back(Board::from_dict(
            {{"name", "Board " + std::to_string(b + 1)}, {"components", comps}}));
    }
    static const char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 20; ++i) {
        std::string data(1536 * 1024, 'A');
        for (std::size_t k = 0; k < data.size(); ++k) {
            data[k] = ALPHABET[(k * 7 + static_cast<std::size_t>(i) * 13 + k / 97) % 64];
        }
        boards[static_cast<std::size_t>(i)]->add(std::make_shared<ImageComponent>(std::move(data)));
    }
    return Lesson(std::move(boards), "Big");
}

TextComponent& first_text(const Lesson& lesson) {
    return dynamic_cast<TextComponent&>(*lesson.boards[0]->components[0]);
}

void BM_IsDirty(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    const DocumentState tracker(lesson);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.is_dirty(lesson));
    }
}
BENCHMARK(BM_IsDirty)->Unit(benchmark::kMillisecond);

// What the window would pay without the held image text: serialise everything, then hash.
void BM_PlainSerialiseAndHash(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        const std::string text = json::dump_ascii(lesson.to_dict());
        unsigned char digest[32];
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_PlainSerialiseAndHash)->Unit(benchmark::kMillisecond);

void BM_FullFingerprint(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fingerprint(lesson));
    }
}
BENCHMARK(BM_FullFingerprint)->Unit(benchmark::kMillisecond);

void BM_Record(benchmark::State& state) {
    const Lesson lesson = image_lesson();
    LessonHistory history(lesson);
    long edit = 0;
    for (auto _ : state) {
        first_text(lesson).text = "edit " + std::to_string(edit++);
        history.record(lesson);
    }
}
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);

double status_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
        }
    }
    return 0;
}

// Peak resident memory before and after 100 recorded edits of one text.
void BM_HundredRecordsMemory(benchmark::State& state) {
    for (auto _ : state) {
        const Lesson lesson = image_lesson();
        LessonHistory history(lesson);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        const double before = status_mb("VmHWM:");
        for (int i = 0; i < 100; ++i) {
            first_text(lesson).text = "edit " + std::to_string(i);
            history.record(lesson);
        }
        const double after = status_mb("VmHWM:");
        state.counters["peak_before_MB"] = before;
        state.counters["peak_after_MB"] = after;
        state.counters["added_percent"] = 100.0 * (after - before) / before;
    }
}
BENCHMARK(BM_HundredRecordsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
