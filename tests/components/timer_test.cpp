/*
 * Checks how a countdown timer reads its fields, counts down and is written out again. Each test
 * runs in a fixture that swaps the monotonic time source for a plain number, so the elapsed time
 * is whatever the test adds to now and nothing sleeps. A typical test builds a timer, starts it,
 * moves now forward and compares the stored remaining_seconds with the live current_remaining().
 * The two differ while a timer runs: reading stores nothing, but tick, toggle, adjust,
 * set_duration and to_dict bring the stored value up to date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "components/components.h"
#include "core/errors.h"
#include "core/sources.h"
#include "support/field_keys.h"

namespace lumora {
namespace {

using Style = TimerComponent::VisualStyle;

// A monotonic clock the test moves by hand.
class TimerTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so restore already exists when the source is
    // replaced. The lambda reads now through this at each call, so timers already running see
    // later changes.
    TimerTest() {
        sources().monotonic = [this] { return now; };
    }
    ScopedSources restore;
    double now = 1000.0;
};

using testing::keys_of;

TEST_F(TimerTest, NewTimerDefaults) {
    TimerComponent t;
    EXPECT_EQ(t.kind, "timer");
    EXPECT_EQ(t.duration_seconds, 300);
    EXPECT_EQ(t.remaining_seconds, 300.0);
    EXPECT_FALSE(t.running);
    EXPECT_EQ(t.visual_style, Style::sand);
    EXPECT_FALSE(t.teacher_alerts);
    // A missing alert list means one checkpoint at zero, which differs from an empty list given on
    // purpose.
    EXPECT_EQ(t.alert_seconds, std::vector<std::int64_t>{0});
    EXPECT_EQ(t.label(), "Sand timer: 5:00, paused");
    EXPECT_EQ(TimerComponent(90).label(), "Sand timer: 1:30, paused");
    // A duration given twice is refused, even though either value alone would do.
    EXPECT_THROW(TimerComponent(90, Fields{{"duration_seconds", 60}}), TypeError);
}

TEST_F(TimerTest, ConstructorConversions) {
    // All of these end at the minimum of one second. The time left defaults to the corrected
    // duration, so -5 gives 1.0 and not -5.
    for (const Fields& d : {Fields(0), Fields(-5), Fields("0"), Fields(0.9)}) {
        TimerComponent t(Fields{{"duration_seconds", d}});
        EXPECT_EQ(t.duration_seconds, 1) << d;
        EXPECT_EQ(t.remaining_seconds, 1.0) << d;
    }
    EXPECT_EQ(TimerComponent(Fields{{"duration_seconds", " 90 "}}).duration_seconds, 90);
    // The time left is taken as given, even beyond the duration.
    EXPECT_EQ(TimerComponent(Fields{{"remaining_seconds", 900}}).remaining_seconds, 900.0);
    // The flag goes by truthiness, not by the meaning of the word: non-empty text is true.
    EXPECT_EQ(TimerComponent(Fields{{"teacher_alerts", "no"}}).teacher_alerts, true);

    // Style names match in any letter case. Unknown names, null and an array holding a valid name
    // fall back to sand without an error.
    const struct {
        Fields given;
        Style style;
        const char* label;
    } styles[] = {
        {"Digital", Style::digital, "Digital timer: 5:00, paused"},
        {"BAR", Style::bar, "Bar timer: 5:00, paused"},
        {"circle", Style::circle, "Circle timer: 5:00, paused"},
        {"hourglass", Style::sand, "Sand timer: 5:00, paused"},
        {nullptr, Style::sand, "Sand timer: 5:00, paused"},
        {Fields::array({"bar"}), Style::sand, "Sand timer: 5:00, paused"},
    };
    for (const auto& c : styles) {
        TimerComponent t(Fields{{"visual_style", c.given}});
        EXPECT_EQ(t.visual_style, c.style) << c.given;
        EXPECT_EQ(t.label(), c.label);
    }
}

TEST_F(TimerTest, AlertSecondsMissingNullEmptyAndEntries) {
    using V = std::vector<std::int64_t>;
    // Entries become whole numbers, negatives rise to 0, duplicates go and the rest sort
    // downwards: 30, -5, 60, 30, "15" becomes 30, 0, 60, 30, 15 and then 60, 30, 15, 0.
    EXPECT_EQ(TimerComponent(Fields{{"alert_seconds", {30, -5, 60, 30, "15"}}}).alert_seconds,
              (V{60, 30, 15, 0}));
    EXPECT_EQ(TimerComponent(Fields{{"alert_seconds", {2.9, true}}}).alert_seconds, (V{2, 1}));
    EXPECT_EQ(TimerComponent().alert_seconds, V{0});
    // Any of these empty or zero-like values means no alerts at all, whatever its type.
    for (const Fields& none : {Fields(nullptr), Fields::array(), Fields(0), Fields(false),
                               Fields(""), Fields::object()}) {
        EXPECT_EQ(TimerComponent(Fields{{"alert_seconds", none}}).alert_seconds, V{}) << none;
    }
    // A scalar is not a list of checkpoints, and text is not a list of characters.
    for (const Fields& scalar : {Fields(60), Fields("60"), Fields(Fields{{"a", 1}})}) {
        EXPECT_THROW(TimerComponent(Fields{{"alert_seconds", scalar}}), TypeError) << scalar;
    }
    EXPECT_THROW(TimerComponent(Fields{{"alert_seconds", {"soon"}}}), ValueError);
    EXPECT_THROW(TimerComponent(Fields{{"alert_seconds", {nullptr}}}), TypeError);
    EXPECT_THROW(TimerComponent(Fields{{"alert_seconds", {1e300}}}), ValueError);
}

TEST_F(TimerTest, BadNumbersAreErrorsNotOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Neither NaN nor 1e300 fits an integer, and casting such a double is undefined in C++, so the
    // check has to come before the conversion.
    EXPECT_THROW(TimerComponent(Fields{{"duration_seconds", nan}}), ValueError);
    EXPECT_THROW(TimerComponent(Fields{{"duration_seconds", 1e300}}), ValueError);
    EXPECT_THROW(TimerComponent(Fields{{"duration_seconds", nullptr}}), TypeError);
    EXPECT_THROW(TimerComponent(Fields{{"remaining_seconds", "soon"}}), ValueError);
    EXPECT_THROW(TimerComponent(Fields{{"remaining_seconds", Fields::array()}}), TypeError);
    // A NaN time left reads as no time left, and the timer cannot run on it.
    TimerComponent t(Fields{{"remaining_seconds", nan}});
    EXPECT_EQ(t.current_remaining(), 0.0);
    EXPECT_EQ(t.label(), "Sand timer: 0:00, paused");
    // Comparisons with NaN are false, so a bare "remaining <= 0" would let it through. After one
    // tick the stored value must be a real 0.0.
    t.start();
    now += 1;
    t.tick();
    EXPECT_FALSE(t.running);
    EXPECT_EQ(t.remaining_seconds, 0.0);
}

TEST_F(TimerTest, RunsOnTheMonotonicClock) {
    TimerComponent t;
    t.start();
    EXPECT_TRUE(t.running);
    now += 10.4;
    EXPECT_NEAR(t.current_remaining(), 289.6, 1e-9);
    EXPECT_EQ(t.remaining_seconds, 300.0);  // reading stores nothing
    EXPECT_EQ(t.label(), "Sand timer: 4:50, running");
    // Pausing stores the live value, so the 100 seconds that follow cost nothing. The second
    // toggle measures from its own moment: 289.6 - 9.6 = 280.0.
    t.toggle();
    EXPECT_FALSE(t.running);
    EXPECT_NEAR(t.remaining_seconds, 289.6, 1e-9);
    now += 100;
    EXPECT_NEAR(t.current_remaining(), 289.6, 1e-9);
    t.toggle();
    now += 9.6;
    EXPECT_NEAR(t.current_remaining(), 280.0, 1e-9);
}

TEST_F(TimerTest, LabelRoundsHalfToEven) {
    // Rounding comes before the split into minutes, so 59.6 shows 1:00 and not 0:60. Minutes do
    // not carry into hours: 4500 shows 75:00.
    const struct {
        double remaining;
        const char* label;
    } cases[] = {
        {2.5, "Sand timer: 0:02, paused"},  {3.5, "Sand timer: 0:04, paused"},
        {59.6, "Sand timer: 1:00, paused"}, {4500, "Sand timer: 75:00, paused"},
        {-7, "Sand timer: 0:00, paused"},   {0.5, "Sand timer: 0:00, paused"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimerComponent(Fields{{"remaining_seconds", c.remaining}}).label(), c.label);
    }
}

TEST_F(TimerTest, TickStoresTheTimeLeftWithoutDriftAndStopsAtZero) {
    TimerComponent t(10);
    t.start();
    // Thirty steps of 0.1 leave 10 - 3 = 7. Taking the whole time since start() off the already
    // reduced value at each tick would empty the timer by the fourteenth.
    for (int i = 0; i < 30; ++i) {
        now += 0.1;
        t.tick();
    }
    EXPECT_TRUE(t.running);
    EXPECT_NEAR(t.remaining_seconds, 7.0, 1e-9);
    now += 8;
    t.tick();
    EXPECT_FALSE(t.running);
    EXPECT_EQ(t.remaining_seconds, 0.0);
    // At zero both start() and toggle() leave the timer stopped; reset() refills it from the
    // duration, and only then does it start.
    t.start();
    t.toggle();
    EXPECT_FALSE(t.running);
    t.reset();
    EXPECT_EQ(t.remaining_seconds, 10.0);
    t.start();
    EXPECT_TRUE(t.running);
}

TEST_F(TimerTest, StartAndPauseEdges) {
    TimerComponent empty(Fields{{"remaining_seconds", 0}});
    empty.start();
    EXPECT_FALSE(empty.running);
    TimerComponent negative(Fields{{"remaining_seconds", -3}});
    // Pausing a timer that never ran still raises a negative stored time to zero.
    negative.pause();
    EXPECT_EQ(negative.remaining_seconds, 0.0);
}

TEST_F(TimerTest, AdjustStaysWithinZeroAndTheDuration) {
    TimerComponent full;
    full.adjust(60);
    EXPECT_EQ(full.remaining_seconds, 300.0);
    EXPECT_FALSE(full.running);
    full.adjust(-100);
    EXPECT_EQ(full.remaining_seconds, 200.0);

    TimerComponent running(Fields{{"remaining_seconds", 30}});
    running.start();
    // 30 - 60 is held at zero, and reaching zero stops the timer.
    running.adjust(-60);
    EXPECT_EQ(running.remaining_seconds, 0.0);
    EXPECT_FALSE(running.running);

    // A running timer keeps running from the adjusted time.
    TimerComponent ticking;
    ticking.start();
    now += 100;
    // The elapsed time comes off first: 300 - 100 - 60 = 140. Counting then begins anew, or the
    // first 100 seconds would be taken twice.
    ticking.adjust(-60);
    EXPECT_TRUE(ticking.running);
    EXPECT_EQ(ticking.remaining_seconds, 140.0);
    now += 40;
    EXPECT_NEAR(ticking.current_remaining(), 100.0, 1e-9);

    TimerComponent over(Fields{{"remaining_seconds", 900}});
    EXPECT_EQ(over.remaining_seconds, 900.0);
    // Even an adjustment of zero applies the cap, cutting 900 to the 300 of the duration.
    over.adjust(0);
    EXPECT_EQ(over.remaining_seconds, 300.0);
}

TEST_F(TimerTest, SetDurationCapsTheTimeLeft) {
    TimerComponent t;
    // A longer duration adds no time; a shorter one cuts the time left down to itself.
    t.set_duration(600);
    EXPECT_EQ(t.duration_seconds, 600);
    EXPECT_EQ(t.remaining_seconds, 300.0);
    t.set_duration(120);
    EXPECT_EQ(t.remaining_seconds, 120.0);
    t.set_duration(0);
    EXPECT_EQ(t.duration_seconds, 1);
    EXPECT_EQ(t.remaining_seconds, 1.0);

    TimerComponent running;
    running.start();
    now += 50;
    // A refused value must leave the timer as it was, so conversion has to succeed before anything
    // is changed.
    EXPECT_THROW(running.set_duration("long"), ValueError);
    EXPECT_THROW(running.set_duration(nullptr), TypeError);
    EXPECT_TRUE(running.running);
    EXPECT_EQ(running.duration_seconds, 300);
    // After 50 seconds 250 are left, which the new duration caps at 200; the next 20 seconds count
    // from there.
    running.set_duration(" 200 ");
    EXPECT_TRUE(running.running);
    EXPECT_EQ(running.remaining_seconds, 200.0);
    now += 20;
    EXPECT_NEAR(running.current_remaining(), 180.0, 1e-9);
}

TEST_F(TimerTest, DictionaryFormOfARunningTimer) {
    TimerComponent t(Fields{{"visual_style", "Circle"}, {"alert_seconds", {60, 0}},
                            {"teacher_alerts", true}, {"id", "t1"}});
    t.start();
    now += 10.5;
    const Fields form = t.to_dict();
    EXPECT_EQ(keys_of(form),
              (std::vector<std::string>{"kind", "x", "y", "width", "height", "id",
                                        "duration_seconds", "remaining_seconds", "running",
                                        "visual_style", "teacher_alerts", "alert_seconds"}));
    EXPECT_EQ(form["kind"], "timer");
    EXPECT_EQ(form["duration_seconds"], 300);
    EXPECT_TRUE(form["remaining_seconds"].is_number_float());
    EXPECT_EQ(form["remaining_seconds"], 289.5);
    // The form records a stopped timer even while the live one runs, so time spent in storage is
    // not counted.
    EXPECT_EQ(form["running"], false);
    EXPECT_EQ(form["visual_style"], "circle");
    EXPECT_EQ(form["teacher_alerts"], true);
    EXPECT_EQ(form["alert_seconds"], Fields::array({60, 0}));
    // The live timer keeps running and still measures from its start.
    EXPECT_TRUE(t.running);
    EXPECT_EQ(t.remaining_seconds, 289.5);
    now += 9.5;
    EXPECT_NEAR(t.current_remaining(), 280.0, 1e-9);

    // Read back, the timer is stopped with the time it had when written.
    Fields named = form;
    // The constructor sets kind by itself, and the comparison with the full form below shows it
    // comes back.
    named.erase("kind");
    TimerComponent copy(named);
    EXPECT_FALSE(copy.running);
    EXPECT_EQ(copy.remaining_seconds, 289.5);
    EXPECT_EQ(copy.visual_style, Style::circle);
    EXPECT_EQ(copy.id, "t1");
    EXPECT_EQ(copy.to_dict(), form);
}

TEST_F(TimerTest, WritingAFinishedRunningTimerStopsIt) {
    TimerComponent t(5);
    t.start();
    // Six seconds overrun the five available. Writing is therefore not a pure read: it can end the
    // countdown.
    now += 6;
    const Fields form = t.to_dict();
    EXPECT_EQ(form["remaining_seconds"], 0.0);
    EXPECT_FALSE(t.running);
}

TEST_F(TimerTest, AFormThatSaysRunningCountsDownFromConstruction) {
    const Fields named{{"remaining_seconds", 120}, {"running", true}};
    now = 5000;
    TimerComponent t(named);
    EXPECT_TRUE(t.running);
    now += 20;
    EXPECT_NEAR(t.current_remaining(), 100.0, 1e-9);
    // "yes" counts as true, but with no time left the timer does not start.
    TimerComponent finished(Fields{{"remaining_seconds", 0}, {"running", "yes"}});
    EXPECT_FALSE(finished.running);
}

TEST_F(TimerTest, BoardReadsTimers) {
    const Fields board{{"components", {{{"kind", "timer"}, {"duration_seconds", 60}}}}};
    auto b = Board::from_dict(board);
    ASSERT_EQ(b->components.size(), 1u);
    auto* t = dynamic_cast<TimerComponent*>(b->components[0].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->label(), "Sand timer: 1:00, paused");
}

}  // namespace
}  // namespace lumora
