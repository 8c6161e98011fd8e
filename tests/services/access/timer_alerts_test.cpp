// Checkpoint sentences as the teacher-timer poll sees a board's timers over time.
#include <gtest/gtest.h>

#include "components/components.h"
#include "core/sources.h"
#include "services/access/timer_alerts.h"

namespace lumora {
namespace {

using Sentences = std::vector<std::string>;

// A tracker compares a timer's reading with the one from the poll before, so a test must poll once
// to set a starting point before a crossing can speak.
class TimerAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A running timer takes its time from this source, so assigning clock_ moves it on without
        // any waiting.
        sources().monotonic = [this] { return clock_; };
    }

    // A stopped timer whose time left the test sets directly.
    std::shared_ptr<TimerComponent> add_timer(std::vector<std::int64_t> checkpoints = {60, 30, 0},
                                              bool alerts = true) {
        auto timer = std::make_shared<TimerComponent>(std::int64_t{300});
        timer->teacher_alerts = alerts;
        timer->alert_seconds = std::move(checkpoints);
        // The board shares the timer with the caller, so whatever a test changes afterwards is
        // seen by the next poll.
        board_.add(timer);
        return timer;
    }
    // Polls the whole board, so the answer also holds the sentences of timers other than the one
    // passed in.
    Sentences at(TimerComponent& timer, double remaining) {
        timer.remaining_seconds = remaining;
        return tracker_.poll(board_);
    }

    ScopedSources scoped_;
    double clock_ = 0.0;
    Board board_;
    TimerAlertTracker tracker_;
};

TEST_F(TimerAlertsTest, CrossingsSpeakOnceLargestFirst) {
    auto timer = add_timer();
    EXPECT_EQ(at(*timer, 100), Sentences{});  // first sighting
    // The drop from 100 to 20 passes both 60 and 30 between two polls, and neither may be lost.
    EXPECT_EQ(at(*timer, 20), (Sentences{"Timer checkpoint: 1 minute remaining.",
                                         "Timer checkpoint: 30 seconds remaining."}));
    EXPECT_EQ(at(*timer, 5), Sentences{});
    // Reaching a checkpoint exactly is enough; the reading need not go below it.
    EXPECT_EQ(at(*timer, 0), Sentences{"Timer complete."});
    EXPECT_EQ(at(*timer, 0), Sentences{});
}

TEST_F(TimerAlertsTest, ARunningTimerOnTheClock) {
    auto timer = std::make_shared<TimerComponent>(std::int64_t{60});
    timer->teacher_alerts = true;
    timer->alert_seconds = {60, 30, 0};
    board_.add(timer);
    timer->start();
    EXPECT_EQ(tracker_.poll(board_), Sentences{});
    // Started from its full minute: the one-minute checkpoint equals the first reading.
    clock_ = 0.25;
    // The reading is now 59.75, but the one before was 60 and not above the checkpoint, so 60 was
    // never crossed.
    EXPECT_EQ(tracker_.poll(board_), Sentences{});
    clock_ = 30.0;
    EXPECT_EQ(tracker_.poll(board_), Sentences{"Timer checkpoint: 30 seconds remaining."});
    clock_ = 75.0;
    // The clock is 15 seconds past the end, and the checkpoint at 0 still speaks, once.
    EXPECT_EQ(tracker_.poll(board_), Sentences{"Timer complete."});
    clock_ = 80.0;
    EXPECT_EQ(tracker_.poll(board_), Sentences{});
}

TEST_F(TimerAlertsTest, FirstSightingIsSilentEvenBelowACheckpoint) {
    auto timer = add_timer();
    EXPECT_EQ(at(*timer, 0), Sentences{});
    EXPECT_EQ(at(*timer, 0), Sentences{});
}

TEST_F(TimerAlertsTest, RestartsLetCheckpointsSpeakAgain) {
    auto timer = add_timer({30});
    at(*timer, 40);
    EXPECT_EQ(at(*timer, 29), Sentences{"Timer checkpoint: 30 seconds remaining."});
    // A rise of exactly one second is no restart.
    EXPECT_EQ(at(*timer, 30), Sentences{});
    // Going from 30 to 28 passes the checkpoint again, but it stays marked as spoken because the
    // rise before was too small to clear it.
    EXPECT_EQ(at(*timer, 28), Sentences{});
    // A larger rise is.
    EXPECT_EQ(at(*timer, 31.5), Sentences{});
    // The rise from 28 to 31.5 cleared the mark, so passing 30 speaks a second time.
    EXPECT_EQ(at(*timer, 29.5), Sentences{"Timer checkpoint: 30 seconds remaining."});
}

// Only running time speaks: what a change by hand skips stays silent, what lies ahead of the
// new time speaks when it is reached, the spoken ones below a raised time included.
TEST_F(TimerAlertsTest, ATimeGivenByHandSpeaksNoCheckpointItSkipped) {
    auto lowered = add_timer();
    auto raised = add_timer();
    // This poll is the first sighting of both timers, not just of the lowered one.
    at(*lowered, 125);
    raised->remaining_seconds = 100;
    EXPECT_EQ(tracker_.poll(board_), Sentences{});
    raised->remaining_seconds = 25;
    EXPECT_EQ(tracker_.poll(board_), (Sentences{"Timer checkpoint: 1 minute remaining.",
                                                "Timer checkpoint: 30 seconds remaining."}));

    lowered->remaining_seconds = 5;
    raised->remaining_seconds = 45;
    // Must come after the new times are set and before the next poll. Without it the fall from 125
    // to 5 would count as crossing 60 and 30.
    tracker_.retimed(board_);
    EXPECT_EQ(tracker_.poll(board_), Sentences{});
    lowered->remaining_seconds = 0;
    raised->remaining_seconds = 29;
    // The raised timer goes from 45 to 29 and repeats its 30 second checkpoint, while 60 stays
    // silent because it lies above the new time.
    EXPECT_EQ(tracker_.poll(board_), (Sentences{"Timer complete.",
                                                "Timer checkpoint: 30 seconds remaining."}));
    // A timer first seen by the change counts from the time it has.
    auto added = add_timer();
    added->remaining_seconds = 50;
    tracker_.retimed(board_);
    // The call to retimed recorded 50 as the starting point; without it this poll would be a
    // silent first sighting.
    EXPECT_EQ(at(*added, 20), Sentences{"Timer checkpoint: 30 seconds remaining."});
}

TEST_F(TimerAlertsTest, Sentences) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Timer complete."},
        {1, "Timer checkpoint: 1 seconds remaining."},
        {59, "Timer checkpoint: 59 seconds remaining."},
        {60, "Timer checkpoint: 1 minute remaining."},
        {90, "Timer checkpoint: 90 seconds remaining."},
        {120, "Timer checkpoint: 2 minutes remaining."},
        {600, "Timer checkpoint: 10 minutes remaining."},
    };
    // Minutes are used only for whole multiples of 60, so 90 stays in seconds, and 1 second keeps
    // the plural.
    for (const auto& [seconds, sentence] : cases) {
        EXPECT_EQ(checkpoint_sentence(seconds), sentence);
    }
    auto timer = add_timer({90});
    at(*timer, 100);
    EXPECT_EQ(at(*timer, 80), Sentences{"Timer checkpoint: 90 seconds remaining."});
}

TEST_F(TimerAlertsTest, ACheckpointListedTwiceSpeaksOnce) {
    auto timer = add_timer({30, 30});
    at(*timer, 40);
    EXPECT_EQ(at(*timer, 10), Sentences{"Timer checkpoint: 30 seconds remaining."});
}

TEST_F(TimerAlertsTest, CrossingsWhileAlertsAreOffStaySilent) {
    auto timer = add_timer({60, 30}, false);
    at(*timer, 100);
    EXPECT_EQ(at(*timer, 50), Sentences{});
    timer->teacher_alerts = true;
    // The 60 second checkpoint passed while alerts were off, and switching them on must not tell
    // it late.
    EXPECT_EQ(at(*timer, 40), Sentences{});
    EXPECT_EQ(at(*timer, 25), Sentences{"Timer checkpoint: 30 seconds remaining."});
}

TEST_F(TimerAlertsTest, TimersLeavingTheBoardAreForgotten) {
    auto first = add_timer({30});
    auto second = add_timer({30});
    second->remaining_seconds = 100;
    at(*first, 100);
    board_.remove(first->id);
    // This poll, made while the timer is away, is what drops its record. Without it the fall from
    // 100 to 10 would look like a crossing.
    tracker_.poll(board_);
    // Back on the board: a first sighting, silent although it crossed 30 while away.
    board_.add(first);
    EXPECT_EQ(at(*first, 10), Sentences{});
    // Each timer speaks for itself, in board order.
    second->remaining_seconds = 20;
    // The first timer has no checkpoint at 0, so running out adds no sentence of its own.
    EXPECT_EQ(at(*first, 0), Sentences{"Timer checkpoint: 30 seconds remaining."});
    // Another board polled forgets both.
    Board other;
    EXPECT_EQ(tracker_.poll(other), Sentences{});
    EXPECT_EQ(at(*first, 0), Sentences{});
}

TEST_F(TimerAlertsTest, ResetForgetsOneOrAll) {
    auto first = add_timer({30});
    auto second = add_timer({30});
    second->remaining_seconds = 40;
    at(*first, 40);
    tracker_.reset(first->id);
    // An id that is not tracked changes nothing: the second timer keeps its reading of 40.
    tracker_.reset(std::string("no such timer"));
    second->remaining_seconds = 20;
    // For the first timer this is a new first sighting, so only the second one speaks.
    EXPECT_EQ(at(*first, 20), Sentences{"Timer checkpoint: 30 seconds remaining."});
    tracker_.reset();
    second->remaining_seconds = 40;
    at(*first, 40);
    second->remaining_seconds = 20;
    // After the full reset both timers were sighted again at 40, so both crossings count.
    EXPECT_EQ(at(*first, 20), (Sentences{"Timer checkpoint: 30 seconds remaining.",
                                         "Timer checkpoint: 30 seconds remaining."}));
}

}  // namespace
}  // namespace lumora
