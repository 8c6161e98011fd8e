#pragma once
// The words the teacher hears about a board's countdown timers: the pieces of the private
// summary and the answer to the global timer shortcut. Pure: they read the timers and the
// clock, and change nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/components.h"

namespace lumora {

// A time left in whole minutes and seconds (0 to 59).
struct MinutesSeconds {
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};

// Rounded to the whole second (an exact half to the even second), raised to 0 when negative,
// then split by floor division.
MinutesSeconds split_remaining(double remaining_seconds);

// The timers of the board in paint order.
std::vector<const TimerComponent*> board_timers(const Board& board);

// "1 minutes 5 seconds remaining, running" ("paused" when stopped).
std::string summary_timer_piece(const TimerComponent& timer);

// "Timers: " and every timer's piece joined by "; ", then "."; none without timers.
std::optional<std::string> summary_timers(const Board& board);

// The spoken answer to the global timer shortcut for the board at board_number (from 1):
// "Board 3: no timers.", "Running timer 1: 4 minutes 30 seconds." or "No timer running. timer
// 1: 5 minutes 0 seconds; timer 2: 1 minutes 30 seconds."
std::string timer_query_sentence(const Board& board, std::int64_t board_number);

}  // namespace lumora
