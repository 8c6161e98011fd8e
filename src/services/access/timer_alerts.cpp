/*
 * Compares each timer's time left with the reading of the previous poll and yields a sentence for
 * each teacher checkpoint passed in between. A poll first drops the state of timers that left the
 * board, then records newcomers silently and looks for crossings on the rest. Both maps are keyed
 * by timer id and must stay in step: one holds the last reading, the other the checkpoints already
 * used up. A change by hand goes through retimed, which moves the reading without producing
 * sentences.
 */
#include "services/access/timer_alerts.h"

#include <algorithm>
#include <functional>

#include "components/models_timer.h"
#include "components/visit.h"

namespace lumora {

std::string checkpoint_sentence(std::int64_t seconds) {
    if (seconds == 0) {
        return "Timer complete.";
    }
    if (seconds >= 60 && seconds % 60 == 0) {
        const std::int64_t minutes = seconds / 60;
        return "Timer checkpoint: " + std::to_string(minutes) + " minute" +
               (minutes == 1 ? "" : "s") + " remaining.";
    }
    return "Timer checkpoint: " + std::to_string(seconds) + " seconds remaining.";
}

void TimerAlertTracker::reset(const std::optional<std::string>& timer_id) {
    if (!timer_id) {
        last_.clear();
        fired_.clear();
        return;
    }
    last_.erase(*timer_id);
    fired_.erase(*timer_id);
}

std::vector<std::string> TimerAlertTracker::poll(const Board& board) {
    std::vector<std::string> sentences;
    std::vector<const TimerComponent*> timers;
    std::set<std::string, std::less<>> on_board;
    for (const auto& component : board.components) {
        if (const auto* timer = as_kind<TimerComponent>(component.get())) {
            timers.push_back(timer);
            on_board.insert(timer->id);
        }
    }
    // The ids are gathered first because reset erases from last_, which would invalidate the
    // iterator of a loop still running over it.
    std::vector<std::string> gone;
    for (const auto& [id, seconds] : last_) {
        if (!on_board.contains(id)) {
            gone.push_back(id);
        }
    }
    for (const auto& id : gone) {
        reset(id);
    }

    for (const TimerComponent* timer : timers) {
        const double now = timer->current_remaining();
        const auto seen = last_.find(timer->id);
        if (seen == last_.end()) {
            last_[timer->id] = now;
            fired_[timer->id];  // an empty set unless it has one
            continue;
        }
        const double previous = seen->second;
        // More time than a second's jitter: the timer was reset or given time.
        if (now > previous + 1.0) {
            fired_[timer->id].clear();
        }
        std::set<std::int64_t>& fired = fired_[timer->id];
        if (timer->teacher_alerts) {
            std::vector<std::int64_t> checkpoints = timer->alert_seconds;
            std::sort(checkpoints.begin(), checkpoints.end(), std::greater<>());
            for (std::int64_t t : checkpoints) {
                const auto point = static_cast<double>(t);
                // The earlier reading is excluded and the current one included: 61.2 to 59.8
                // crosses 60, and a reading of exactly 60 fires now but not again from 60 to 59.
                // The fired test also silences a checkpoint listed twice.
                if (!fired.contains(t) && previous > point && point >= now) {
                    fired.insert(t);
                    sentences.push_back(checkpoint_sentence(t));
                }
            }
        }
        // Stored even with alerts off, so turning them on later does not announce checkpoints
        // passed in the meantime.
        last_[timer->id] = now;
    }
    return sentences;
}

void TimerAlertTracker::retimed(const Board& board) {
    for (const auto& component : board.components) {
        if (const auto* timer = as_kind<TimerComponent>(component.get())) {
            const double now = timer->current_remaining();
            last_[timer->id] = now;
            // With a new time of 90, a spoken 60 is freed to speak again while a spoken 120 stays
            // marked.
            std::erase_if(fired_[timer->id], [now](std::int64_t t) { return static_cast<double>(t) < now; });
        }
    }
}

}  // namespace lumora
