/*
 * Checks the sentences that tell how much time a board's timers have left, from the rounding of a
 * single time up to the summary and the answer to a query. Timers are built with a given time left
 * and put on a board, and the clock stands still, so a started timer loses no time unless a test
 * replaces the clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/components.h"
#include "core/sources.h"
#include "services/access/timer_words.h"

namespace lumora {
namespace {

// Timers on a clock the test holds still.
class TimerWordsTest : public ::testing::Test {
protected:
    TimerWordsTest() { sources().monotonic = [] { return 500.0; }; }

    std::shared_ptr<TimerComponent> timer(double remaining, bool running) {
        // Every time left used here fits within the duration of one hour.
        auto t = std::make_shared<TimerComponent>(
            Fields{{"duration_seconds", 3600}, {"remaining_seconds", remaining}});
        if (running) {
            t->start();
        }
        return t;
    }
    Board board_of(std::vector<ComponentPtr> components) { return Board(std::move(components)); }

    ScopedSources restore;
};

TEST_F(TimerWordsTest, TheTimeLeftRoundsHalvesToEvenThenSplitsByFloorDivision) {
    // Rounding has to come before the split: 59.5 becomes 60 and then 1 minute 0 seconds, where
    // splitting first could leave 60 seconds over. The halves 60.5 and 61.5 go to the even 60 and
    // 62, and a negative time counts as zero.
    const struct {
        double remaining;
        std::int64_t minutes, seconds;
    } cases[] = {
        {59.5, 1, 0}, {60.5, 1, 0}, {61.5, 1, 2},  {2.5, 0, 2},    {0.5, 0, 0},
        {88.5, 1, 28}, {89.5, 1, 30}, {65.4, 1, 5}, {300.0, 5, 0}, {-3.0, 0, 0},
        {3599.6, 60, 0},
    };
    for (const auto& c : cases) {
        const MinutesSeconds split = split_remaining(c.remaining);
        EXPECT_EQ(split.minutes, c.minutes) << c.remaining;
        EXPECT_EQ(split.seconds, c.seconds) << c.remaining;
    }
}

TEST_F(TimerWordsTest, SummaryPiecesFollowPaintOrderAndSkipOtherKinds) {
    const Board board = board_of({timer(65.4, true), std::make_shared<TextComponent>(),
                                  timer(300, false)});
    EXPECT_EQ(summary_timers(board),
              "Timers: 1 minutes 5 seconds remaining, running; 5 minutes 0 seconds remaining, "
              "paused.");
    EXPECT_EQ(summary_timer_piece(*timer(61, false)), "1 minutes 1 seconds remaining, paused");
    // Without a timer the result tests as false, so a caller can leave the summary out.
    EXPECT_FALSE(summary_timers(board_of({std::make_shared<TextComponent>()})));
}

TEST_F(TimerWordsTest, TheQueryListsRunningTimersWhenAnyRunsElseAll) {
    // Numbers count only the timers listed: a running timer that stands second on the board is
    // still "timer 1". The board number appears only when there are no timers.
    const struct {
        std::vector<ComponentPtr> components;
        const char* sentence;
    } cases[] = {
        {{}, "Board 3: no timers."},
        {{std::make_shared<TextComponent>()}, "Board 3: no timers."},
        {{timer(120, false), timer(270, true)}, "Running timer 1: 4 minutes 30 seconds."},
        {{timer(120, false), timer(45, true)}, "Running timer 1: 0 minutes 45 seconds."},
        {{timer(300, false), timer(90, false)},
         "No timer running. timer 1: 5 minutes 0 seconds; timer 2: 1 minutes 30 seconds."},
        {{timer(10, true), timer(20, false), timer(61.5, true)},
         "Running timer 1: 0 minutes 10 seconds; timer 2: 1 minutes 2 seconds."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timer_query_sentence(board_of(c.components), 3), c.sentence);
    }
}

TEST_F(TimerWordsTest, ATimerRunOutButStillRunningIsListedAsRunningAtZero) {
    auto t = timer(5, true);
    // The time left works out as 5 - 20 = -15, which is told as zero.
    sources().monotonic = [] { return 520.0; };  // 20 s later: past zero, not yet ticked
    ASSERT_TRUE(t->running);
    EXPECT_EQ(timer_query_sentence(board_of({t}), 1), "Running timer 1: 0 minutes 0 seconds.");
}

}  // namespace
}  // namespace lumora
