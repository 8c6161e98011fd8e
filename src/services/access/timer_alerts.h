#pragma once
// Turns the moments at which a board's countdown timers cross their teacher checkpoints into
// sentences, each crossing once. It never speaks; the teacher-timer poll announces the result.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

class TimerAlertTracker {
public:
    // Forgets one timer, or every timer when no id is given; an unknown id is ignored.
    void reset(const std::optional<std::string>& timer_id = std::nullopt);

    // The sentences of the checkpoints crossed since the previous poll, in order. Timers not on
    // this board are forgotten, so seeing them again later is a first sighting.
    std::vector<std::string> poll(const Board& board);

    // The board's timers were given their time by hand (a key, a menu, an editor, a lesson put
    // in place): each is taken as it stands now and says nothing for the time it skipped, and
    // the checkpoints below its new time may speak again when running time reaches them. The
    // caller polls first, so what running time crossed before the change is still heard.
    void retimed(const Board& board);

private:
    // The time left that the previous poll saw, per timer id.
    std::map<std::string, double, std::less<>> last_;
    // The checkpoints that have spoken since the timer was first seen or last restarted.
    std::map<std::string, std::set<std::int64_t>, std::less<>> fired_;
};

// "Timer complete.", "Timer checkpoint: 2 minutes remaining." or "... 90 seconds remaining."
std::string checkpoint_sentence(std::int64_t seconds);

}  // namespace lumora
