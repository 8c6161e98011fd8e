// Searching a long lesson, as the lesson search dialog does at every search.
#include <benchmark/benchmark.h>

#include "components/components.h"
#include "services/access/lesson_search.h"

namespace {

// Gives each of the 200 boards the same five components, so the cell "Noor" occurs once on every
// board and "photosynthesis" on none; the two benchmarks below rely on both facts.
lumora::Lesson long_lesson() {
    using namespace lumora;
    Lesson lesson;
    // Drops whatever boards a new Lesson starts with, so that the count is exactly the loop's 200.
    lesson.boards.clear();
    for (int i = 0; i < 200; ++i) {
        // The name counts from 1 and the homework sentence from 0: the first board has "Board 1"
        // and "page 0".
        auto board = std::make_shared<Board>(std::vector<ComponentPtr>{},
                                             "Board " + std::to_string(i + 1),
                                             "Remind the class about homework, page " +
                                                 std::to_string(i));
        board->add(std::make_shared<TextComponent>(
            "Big Question: what did you learn today? Think about the examples we worked through."));
        board->add(std::make_shared<QuestionComponent>("What is seven times eight?"));
        board->add(std::make_shared<ListComponent>(
            std::vector<std::string>{"Warm up", "Main task", "Plenary"}));
        board->add(std::make_shared<TableComponent>(
            TableRows{{"Name", "Score"}, {"Ada", "12"}, {"Noor", "15"}, {"Sam", "9"}}));
        board->add(std::make_shared<TimerComponent>(lumora::Fields::object()));
        lesson.boards.push_back(board);
    }
    return lesson;
}

// No text of the lesson contains this word, so the time holds no cost of collecting hits.
void BM_SearchLessonNoMatch(benchmark::State& state) {
    const lumora::Lesson lesson = long_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::search_lesson(lesson, "photosynthesis"));
    }
}
BENCHMARK(BM_SearchLessonNoMatch)->Unit(benchmark::kMillisecond);

// The query is lower case while the cells read "Noor", so it finds them only if search_lesson
// ignores case.
void BM_SearchLessonEveryBoardInATable(benchmark::State& state) {
    const lumora::Lesson lesson = long_lesson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumora::search_lesson(lesson, "noor"));
    }
}
BENCHMARK(BM_SearchLessonEveryBoardInATable)->Unit(benchmark::kMillisecond);

}  // namespace
