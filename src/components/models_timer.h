#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/models.h"
#include "components/models_choice.h"

namespace lumora {

// A countdown on the injected monotonic clock. The time left is worked out from the clock when
// asked for and stored into remaining_seconds when the timer is ticked or stopped.
class TimerComponent : public BoardComponent {
public:
    enum class VisualStyle { sand, digital, circle, bar };
    static constexpr ChoiceTable<VisualStyle, 4> VISUAL_STYLES{{
        {"sand", VisualStyle::sand},
        {"digital", VisualStyle::digital},
        {"circle", VisualStyle::circle},
        {"bar", VisualStyle::bar},
    }};

    explicit TimerComponent(const Fields& named = Fields::object());
    explicit TimerComponent(std::int64_t duration_seconds_, const Fields& named = Fields::object());

    std::int64_t duration_seconds = 300;
    // The dictionary writers work on const components and must still catch a running timer up
    // with the clock, so the two fields a tick stores into are mutable.
    mutable double remaining_seconds = 300.0;
    mutable bool running = false;
    VisualStyle visual_style = VisualStyle::sand;
    bool teacher_alerts = false;
    // Checkpoints in seconds left: distinct, none below 0, largest first.
    std::vector<std::int64_t> alert_seconds{0};

    // "sand", "digital", "circle" or "bar".
    std::string_view visual_style_text() const { return choice_text(visual_style, VISUAL_STYLES); }

    // Starts counting down from remaining_seconds; nothing when running or out of time.
    void start();
    // The same, counting from a reading of the monotonic clock already taken.
    void start_at(double monotonic);
    // Stops, keeping the time left.
    void pause();
    void toggle();
    // Stops and refills to the full duration.
    void reset();
    // Adds seconds (negative takes away), within 0 and the duration; a running timer keeps
    // running while time is left.
    void adjust(std::int64_t seconds);
    // The integer conversion of seconds, at least 1; the time left is capped by it. A value
    // that cannot convert fails before anything changes.
    void set_duration(const Fields& seconds);
    // The time left now, never below 0; changes nothing.
    double current_remaining() const;
    // The time left at a reading of the monotonic clock, for comparing timers read at one
    // instant however long reading them takes.
    double remaining_at(double monotonic) const;
    // Stores the time left now; stops the timer at 0.
    void tick() { catch_up(); }

    std::string label() const override;
    // The dictionary form after a tick, with "running" written false; the timer keeps running.
    Fields to_dict() const override;

protected:
    void write_fields(Fields& out) const override;

private:
    void catch_up() const;

    // The clock reading at the start of the current run; none whenever stopped.
    mutable std::optional<double> started_monotonic_;
    // The time left when the current run began (or at the last stop, reset or adjustment).
    double remaining_at_start_ = 300.0;
};

}  // namespace lumora
