/*
 * Turns the time left on a board's timers into phrases. Both the summary and the query collect
 * their timers through board_timers and split the time through split_remaining, so they agree on
 * order and rounding. The summary gives every timer with its state, whereas the query narrows to
 * the running ones when there are any.
 */
#include "services/access/timer_words.h"

#include <algorithm>

#include "components/visit.h"
#include "core/pymath.h"
#include "core/pytext.h"

namespace lumora {

namespace {

// "{minutes} minutes {seconds} seconds": both words stay plural whatever the numbers.
std::string minutes_seconds_words(double remaining_seconds) {
    const MinutesSeconds split = split_remaining(remaining_seconds);
    return std::to_string(split.minutes) + " minutes " + std::to_string(split.seconds) +
           " seconds";
}

}  // namespace

MinutesSeconds split_remaining(double remaining_seconds) {
    // Rounding comes before the split, so 59.6 becomes 60 and reads as 1 minute 0 seconds, not 0
    // minutes 60 seconds.
    const std::int64_t whole = std::max<std::int64_t>(0, round_half_even(remaining_seconds));
    return {floor_div(whole, 60), floor_mod(whole, 60)};
}

// The pointers are borrowed from the board's components and own nothing, so they must not outlive
// them.
std::vector<const TimerComponent*> board_timers(const Board& board) {
    std::vector<const TimerComponent*> timers;
    for (const ComponentPtr& component : board.components) {
        if (const auto* timer = as_kind<TimerComponent>(*component)) {
            timers.push_back(timer);
        }
    }
    return timers;
}

std::string summary_timer_piece(const TimerComponent& timer) {
    return minutes_seconds_words(timer.current_remaining()) + " remaining, " +
           (timer.running ? "running" : "paused");
}

std::optional<std::string> summary_timers(const Board& board) {
    std::vector<std::string> pieces;
    for (const TimerComponent* timer : board_timers(board)) {
        pieces.push_back(summary_timer_piece(*timer));
    }
    if (pieces.empty()) {
        return std::nullopt;
    }
    return "Timers: " + text::join(pieces, "; ") + ".";
}

std::string timer_query_sentence(const Board& board, std::int64_t board_number) {
    const std::vector<const TimerComponent*> timers = board_timers(board);
    if (timers.empty()) {
        return "Board " + std::to_string(board_number) + ": no timers.";
    }
    std::vector<const TimerComponent*> running;
    std::copy_if(timers.begin(), timers.end(), std::back_inserter(running),
                 [](const TimerComponent* timer) { return timer->running; });
    // Binds to one of the two local lists without copying it; all timers are read out only when
    // none is running.
    const std::vector<const TimerComponent*>& listed = running.empty() ? timers : running;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // The number is the position in the list being read, not on the board: if only the second
        // of three timers runs, it is spoken as timer 1.
        parts.push_back("timer " + std::to_string(i + 1) + ": " +
                        minutes_seconds_words(listed[i]->current_remaining()));
    }
    return (running.empty() ? "No timer running. " : "Running ") + text::join(parts, "; ") + ".";
}

}  // namespace lumora
