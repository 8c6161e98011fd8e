/*
 * Counts down by keeping the time left at the start of a run and the clock reading taken then, and
 * subtracting when asked. Edits to a timer pause it first, which folds the elapsed time into the
 * stored value, then change that value and start a fresh run if one was under way. Taking the
 * dictionary form also stores the current time left, so it can change a timer even through a const
 * reference.
 */
#include "components/models_timer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

#include "core/convert.h"
#include "core/errors.h"
#include "core/pymath.h"
#include "core/sources.h"

namespace lumora {

namespace {

// Missing gives the single checkpoint 0 (completion); a value without truth gives none.
std::vector<std::int64_t> read_alert_seconds(const Fields& named) {
    const Fields* v = find_field(named, "alert_seconds");
    if (!v) {
        return {0};
    }
    if (!truth(*v)) {
        return {};
    }
    if (!v->is_array()) {
        throw TypeError(std::string("alert_seconds must be a list, not ") + type_name(*v));
    }
    std::vector<std::int64_t> out;
    out.reserve(v->size());
    for (const Fields& entry : *v) {
        // Raised to 0 before duplicates are dropped, so -5 and 0 end up as one checkpoint.
        out.push_back(std::max<std::int64_t>(0, to_int_field(entry, "alert_seconds")));
    }
    // Sorting has to come first, since unique drops only neighbouring equals: 60, 0, 300, 0, 60
    // becomes 300, 60, 0.
    std::sort(out.begin(), out.end(), std::greater<>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string_view style_name(TimerComponent::VisualStyle style) {
    switch (style) {
        case TimerComponent::VisualStyle::digital: return "Digital timer";
        case TimerComponent::VisualStyle::circle: return "Circle timer";
        case TimerComponent::VisualStyle::bar: return "Bar timer";
        case TimerComponent::VisualStyle::sand: break;
    }
    return "Sand timer";
}

}  // namespace

TimerComponent::TimerComponent(std::int64_t duration_seconds_, const Fields& named)
    : TimerComponent(with_leading(named, "duration_seconds", duration_seconds_)) {}

TimerComponent::TimerComponent(const Fields& named) : BoardComponent(ComponentKind::timer, named) {
    // Read before the time left, which falls back to it: a map with only a duration of 90 starts
    // with 90.0 left.
    duration_seconds = std::max<std::int64_t>(1, int_field(named, "duration_seconds", 300));
    remaining_seconds =
        float_field(named, "remaining_seconds", static_cast<double>(duration_seconds));
    // Held in a local, because start_at returns at once if the running member is already true.
    const bool wants_running = bool_field(named, "running", false);
    visual_style = choice_enum_field(named, "visual_style", VISUAL_STYLES, VisualStyle::sand);
    teacher_alerts = bool_field(named, "teacher_alerts", false);
    alert_seconds = read_alert_seconds(named);
    remaining_at_start_ = remaining_seconds;
    // A form that says running counts down from the moment it is read.
    if (wants_running) {
        start();
    }
}

void TimerComponent::start() { start_at(sources().monotonic()); }

// Without the guard, a second start would hand back elapsed time: 300 left at reading 1000,
// started again at 1010, would count from 300 instead of 290. The reading must come from the clock
// that current_remaining uses.
void TimerComponent::start_at(double monotonic) {
    if (running || remaining_seconds <= 0) {
        return;
    }
    running = true;
    remaining_at_start_ = remaining_seconds;
    started_monotonic_ = monotonic;
}

void TimerComponent::pause() {
    // Must come before running is cleared, since remaining_at looks at the clock only during a
    // run.
    remaining_seconds = current_remaining();
    running = false;
    started_monotonic_.reset();
    remaining_at_start_ = remaining_seconds;
}

void TimerComponent::toggle() {
    if (running) {
        pause();
    } else {
        start();
    }
}

void TimerComponent::reset() {
    running = false;
    remaining_seconds = static_cast<double>(duration_seconds);
    remaining_at_start_ = remaining_seconds;
    started_monotonic_.reset();
}

void TimerComponent::adjust(std::int64_t seconds) {
    const bool was_running = running;
    // Brings the stored time up to now before the seconds are added. With a duration of 300 and
    // 290 left, adding 30 gives 300.
    pause();
    remaining_seconds =
        std::max(0.0, std::min(static_cast<double>(duration_seconds),
                               remaining_seconds + static_cast<double>(seconds)));
    remaining_at_start_ = remaining_seconds;
    // A timer taken down to 0 stays stopped.
    if (was_running && remaining_seconds > 0) {
        start();
    }
}

void TimerComponent::set_duration(const Fields& seconds) {
    const std::int64_t duration = std::max<std::int64_t>(1, to_int(seconds));
    const bool was_running = running;
    pause();
    duration_seconds = duration;
    // Only a shorter duration can cut the time left: with 120 left, a new duration of 60 leaves
    // 60, while 600 leaves 120.
    remaining_seconds = std::min(remaining_seconds, static_cast<double>(duration));
    remaining_at_start_ = remaining_seconds;
    if (was_running && remaining_seconds > 0) {
        start();
    }
}

double TimerComponent::current_remaining() const { return remaining_at(sources().monotonic()); }

double TimerComponent::remaining_at(double monotonic) const {
    if (!running || !started_monotonic_) {
        return std::max(0.0, remaining_seconds);
    }
    // Counts from remaining_at_start_, not remaining_seconds, which a tick overwrites in mid-run;
    // using that would subtract the same time twice. A run begun at 1000.0 with 300 left has 287.5
    // left at 1012.5.
    return std::max(0.0, remaining_at_start_ - (monotonic - *started_monotonic_));
}

void TimerComponent::catch_up() const {
    // Nothing is written when nothing moved, so taking an idle timer's form only reads it.
    // Compared bit for bit: a stored -0.0 still becomes 0.0.
    if (const double now = current_remaining();
        std::bit_cast<std::uint64_t>(now) != std::bit_cast<std::uint64_t>(remaining_seconds)) {
        remaining_seconds = now;
    }
    // The run keeps its start reading, so repeated ticks add no drift.
    if (remaining_seconds <= 0 && (running || started_monotonic_)) {
        // remaining_at_start_ can stay as it is: remaining_at ignores it while stopped, and
        // start_at sets it anew.
        running = false;
        started_monotonic_.reset();
    }
}

std::string TimerComponent::label() const {
    // Rounded to whole seconds before the split, so 59.6 reads 1:00 and not 0:60. Minutes run past
    // an hour: 3725 reads 62:05.
    const std::int64_t r = round_half_even(current_remaining());
    std::string seconds = std::to_string(r % 60);
    if (seconds.size() < 2) {
        seconds.insert(0, 1, '0');
    }
    return std::string(style_name(visual_style)) + ": " + std::to_string(r / 60) + ":" + seconds +
           ", " + (running ? "running" : "paused");
}

Fields TimerComponent::to_dict() const {
    // Has to come first, because write_fields copies the stored time left without asking the
    // clock.
    catch_up();
    return BoardComponent::to_dict();
}

void TimerComponent::write_fields(Fields& out) const {
    out["duration_seconds"] = duration_seconds;
    out["remaining_seconds"] = remaining_seconds;
    // A stored timer always comes back stopped, with the time it had left.
    out["running"] = false;
    out["visual_style"] = visual_style_text();
    out["teacher_alerts"] = teacher_alerts;
    out["alert_seconds"] = alert_seconds;
}

}  // namespace lumora
