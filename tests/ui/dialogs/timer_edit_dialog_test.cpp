// The timer editor: its controls from the component, presets, and what `apply` stores.
#include "ui/dialogs/timer_edit_dialog.h"

#include <string>
#include <vector>

#include "core/sources.h"
#include "dialog_support.h"

namespace lumora::testing {
namespace {

// Tests here run on a hand-moved clock: the time source reads `now`, so a test lets time pass by
// adding to it. `restore` is a member and so is built before the constructor body, which means it
// exists before the source is replaced.
class TimerEditTest : public DialogTest {
protected:
    // The lambda captures the fixture and not a copy of the value, so a later `now += 20.0` is
    // seen by timers that are already running.
    TimerEditTest() { sources().monotonic = [this] { return now; }; }
    ScopedSources restore;
    double now = 1000.0;
};

TEST_F(TimerEditTest, ControlsNamesAndKeyboardOrder) {
    TimerComponent timer(300);
    TimerEditDialog d(host, timer);
    EXPECT_EQ(d.GetTitle(), "Edit timer");
    // Wider where its rows need it (dialog_sizes_test), never smaller.
    EXPECT_GE(d.GetSize().x, 480);
    EXPECT_GE(d.GetSize().y, 340);
    EXPECT_EQ(d.minutes->GetName(), "Timer minutes");
    EXPECT_EQ(d.minutes->GetMin(), 0);
    EXPECT_EQ(d.minutes->GetMax(), 180);
    EXPECT_EQ(d.seconds->GetName(), "Timer seconds");
    EXPECT_EQ(d.seconds->GetMax(), 59);
    EXPECT_EQ(d.visual_style->GetName(), "Timer visual style");
    // ASSERT and not EXPECT, because the lines below index the entries and a shorter list must end
    // the test first.
    ASSERT_EQ(d.visual_style->GetCount(), 4u);
    EXPECT_EQ(d.visual_style->GetString(0), "Sand / hourglass");
    EXPECT_EQ(d.visual_style->GetString(1), "Shrinking bar");
    EXPECT_EQ(d.visual_style->GetString(2), "Draining circle");
    EXPECT_EQ(d.visual_style->GetString(3), "Digital countdown");
    EXPECT_EQ(d.teacher_alerts->GetLabel(), "Private teacher timer announcements");
    EXPECT_EQ(d.teacher_alerts->GetName(), "Private teacher timer announcements");
    EXPECT_EQ(d.alert_60->GetLabel(), "1 minute");
    EXPECT_EQ(d.alert_30->GetLabel(), "30 seconds");
    EXPECT_EQ(d.alert_0->GetLabel(), "completion");

    const int presets[] = {1, 2, 5, 10, 15, 20};
    ASSERT_EQ(d.preset_buttons.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d.preset_buttons[i]->GetLabel(), wxString::Format("%d min", presets[i]));
        // "minutes" for the one-minute preset too.
        EXPECT_EQ(d.preset_buttons[i]->GetName(),
                  wxString::Format("Set timer to %d minutes", presets[i]));
    }

    // Creation order is the keyboard order.
    std::vector<wxWindow*> focusable;
    // Static texts are labels that take no focus, so they are left out before the order is
    // compared.
    for (wxWindow* w : panel_controls(d)) {
        if (!dynamic_cast<wxStaticText*>(w)) {
            focusable.push_back(w);
        }
    }
    std::vector<wxWindow*> want = {d.minutes, d.seconds, d.visual_style};
    want.insert(want.end(), d.preset_buttons.begin(), d.preset_buttons.end());
    // The casts give the braced list one element type; the loop could not deduce it from pointers
    // of different types.
    for (wxWindow* w : {static_cast<wxWindow*>(d.teacher_alerts),
                        static_cast<wxWindow*>(d.alert_60), static_cast<wxWindow*>(d.alert_30),
                        static_cast<wxWindow*>(d.alert_0)}) {
        want.push_back(w);
    }
    // Thirteen controls are named in `want`: three fields, six presets and four check boxes. The
    // two further ones are checked by number alone. Stopping here on a mismatch also keeps
    // `begin() + want.size()` within the vector.
    ASSERT_EQ(focusable.size(), want.size() + 2);
    EXPECT_EQ(std::vector<wxWindow*>(focusable.begin(), focusable.begin() + want.size()), want);
    EXPECT_EQ(d.GetDefaultItem(), d.FindWindow(wxID_OK));
    EXPECT_TRUE(shown_with_focus_on(d, d.minutes));
}

TEST_F(TimerEditTest, OpensWithTheDurationStyleAndCheckpoints) {
    // `style` is the row in the visual style list: 0 sand, 1 bar, 2 circle, 3 digital.
    struct Case {
        Fields named;
        int minutes, seconds, style;
        bool alerts, at_60, at_30, at_0;
    };
    // 75 seconds split into 1:15 and 61 into 1:01. A component without `alert_seconds` opens with
    // completion ticked, while an empty array leaves every box clear, so the two must not be
    // treated alike. The checkpoint at 120 has no box and shows nowhere.
    const Case cases[] = {
        {{{"duration_seconds", 300}}, 5, 0, 0, false, false, false, true},
        {{{"duration_seconds", 75}, {"visual_style", "digital"}}, 1, 15, 3, false, false, false,
         true},
        {{{"duration_seconds", 61}, {"visual_style", "bar"}, {"teacher_alerts", true},
          {"alert_seconds", {120, 60, 0}}},
         1, 1, 1, true, true, false, true},
        {{{"visual_style", "circle"}, {"alert_seconds", Fields::array()}}, 5, 0, 2, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.dump());
        TimerComponent timer(c.named);
        TimerEditDialog d(host, timer);
        EXPECT_EQ(d.minutes->GetValue(), c.minutes);
        EXPECT_EQ(d.seconds->GetValue(), c.seconds);
        EXPECT_EQ(d.visual_style->GetSelection(), c.style);
        EXPECT_EQ(d.teacher_alerts->GetValue(), c.alerts);
        EXPECT_EQ(d.alert_60->GetValue(), c.at_60);
        EXPECT_EQ(d.alert_30->GetValue(), c.at_30);
        EXPECT_EQ(d.alert_0->GetValue(), c.at_0);
    }
}

TEST_F(TimerEditTest, RemainingTimeIsASnapshotInWholeSeconds) {
    struct Case {
        double left;
        const char* text;
    };
    // Halves go to the even second before the split: 89.5 and 90.5 both become 90, shown as 1
    // minute 30. A plain round-half-up would give 91 for the second.
    const Case cases[] = {
        {61.4, "Currently remaining: 1 minutes 1 seconds. Changing duration resets the timer."},
        {89.5, "Currently remaining: 1 minutes 30 seconds. Changing duration resets the timer."},
        {90.5, "Currently remaining: 1 minutes 30 seconds. Changing duration resets the timer."},
        {0.4, "Currently remaining: 0 minutes 0 seconds. Changing duration resets the timer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        TimerComponent timer(300);
        timer.start();
        // Leaves exactly `left` on the running timer: for 89.5 the clock moves on by 210.5 of the
        // 300 seconds.
        now += 300.0 - c.left;
        TimerEditDialog d(host, timer);
        EXPECT_EQ(d.remaining->GetLabel(), c.text);
        // Time goes on while the dialog is open. The label has to keep its text, and opening the
        // dialog must not have stopped the timer.
        now += 10.0;
        EXPECT_EQ(d.remaining->GetLabel(), c.text);
        EXPECT_TRUE(timer.running);
        // Starting each case from 1000.0 keeps the halves exact. The remainder of the 61.4 case
        // has no exact binary form, and carried over it could push 89.5 off the tie.
        now = 1000.0;
    }
}

TEST_F(TimerEditTest, ApplyStoresTheControlsAndResets) {
    struct Case {
        const char* what;
        int minutes, seconds, style;
        bool alerts, at_60, at_30, at_0;
        std::int64_t want_duration;
        const char* want_style;
        std::vector<std::int64_t> want_alerts;
    };
    // The stored duration is minutes times 60 plus seconds, so 180:59 gives 10859, but never less
    // than one second, as 0:00 shows. The checkpoints are stored from the longest to the shortest,
    // whether or not announcements are on.
    const Case cases[] = {
        {"0:00 stores one second", 0, 0, 0, false, false, false, true, 1, "sand", {0}},
        {"the longest the controls allow", 180, 59, 1, true, true, true, true, 10859, "bar",
         {60, 30, 0}},
        {"no checkpoint ticked", 1, 30, 3, true, false, false, false, 90, "digital", {}},
        {"ticked with announcements off", 2, 0, 2, false, true, true, false, 120, "circle",
         {60, 30}},
        {"no style selected counts as sand", 5, 0, -1, false, false, false, true, 300, "sand",
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checkpoint at 120 is there to be lost: no box stands for it, and no expected list
        // holds it.
        TimerComponent timer({{"duration_seconds", 300}, {"visual_style", "digital"},
                              {"alert_seconds", {120, 60, 0}}});
        // The timer runs and has used 20 of its 300 seconds, so the checks at the end can tell a
        // stopped and refilled timer from one left alone.
        timer.start();
        now += 20.0;
        TimerEditDialog d(host, timer);
        d.minutes->SetValue(c.minutes);
        d.seconds->SetValue(c.seconds);
        // -1 clears the selection, which is how the last case reaches `apply` without a style.
        d.visual_style->SetSelection(c.style);
        d.teacher_alerts->SetValue(c.alerts);
        d.alert_60->SetValue(c.at_60);
        d.alert_30->SetValue(c.at_30);
        d.alert_0->SetValue(c.at_0);
        d.apply();
        EXPECT_EQ(timer.duration_seconds, c.want_duration);
        EXPECT_EQ(timer.visual_style_text(), c.want_style);
        EXPECT_EQ(timer.teacher_alerts, c.alerts);
        EXPECT_EQ(timer.alert_seconds, c.want_alerts);
        EXPECT_FALSE(timer.running);
        EXPECT_EQ(timer.current_remaining(), static_cast<double>(c.want_duration));
    }
}

TEST_F(TimerEditTest, UntouchedOkKeepsTheSettingsButStopsAndRefills) {
    TimerComponent timer({{"duration_seconds", 75}, {"alert_seconds", {120, 60, 0}},
                          {"visual_style", "circle"}});
    timer.start();
    // 45 of the 75 seconds are left at this point; `apply` has to bring back the full 75 although
    // no control was changed.
    now += 30.0;
    TimerEditDialog d(host, timer);
    d.apply();
    EXPECT_EQ(timer.duration_seconds, 75);
    EXPECT_EQ(timer.visual_style_text(), "circle");
    // Checkpoints the boxes do not show are not carried over.
    EXPECT_EQ(timer.alert_seconds, (std::vector<std::int64_t>{60, 0}));
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.current_remaining(), 75.0);
}

TEST_F(TimerEditTest, AStoredTimerOverThreeHoursSurvivesAnUntouchedOk) {
    // 240 minutes and 7 seconds, 14407 in all, lie beyond the usual maximum of 180 minutes. The
    // dialog has to raise that maximum for this timer; otherwise the field would hold at most 180,
    // and an untouched OK would shorten the stored time.
    TimerComponent timer(240 * 60 + 7);
    TimerEditDialog d(host, timer);
    EXPECT_EQ(d.minutes->GetValue(), 240);
    EXPECT_EQ(d.minutes->GetMax(), 240);
    d.apply();
    EXPECT_EQ(timer.duration_seconds, 240 * 60 + 7);
}

TEST_F(TimerEditTest, PresetSetsOnlyTheDuration) {
    TimerComponent timer(300);
    TimerEditDialog d(host, timer);
    d.minutes->SetValue(3);
    d.seconds->SetValue(45);
    d.visual_style->SetSelection(2);
    click(d.preset_buttons[3]);  // "10 min"
    EXPECT_EQ(d.minutes->GetValue(), 10);
    EXPECT_EQ(d.seconds->GetValue(), 0);
    EXPECT_EQ(d.visual_style->GetSelection(), 2);
    // A preset fills in the controls and no more; the component keeps its 300 seconds until
    // `apply`.
    EXPECT_EQ(timer.duration_seconds, 300);
    // `set_preset` takes minutes, not the index of a button: 1 gives one minute, although button 1
    // is the two-minute preset.
    d.set_preset(1);
    EXPECT_EQ(d.minutes->GetValue(), 1);
    d.set_preset(10);
    d.apply();
    EXPECT_EQ(timer.duration_seconds, 600);
}

TEST(RemainingMinutesSeconds, RoundsHalfToEvenThenSplits) {
    ScopedSources restore;
    // Rounding has to come before the split: 59.5 becomes 60 and then 1:00, where splitting first
    // could yield 0 minutes 60 seconds. There is no hour part, so 3600 stays 60 minutes.
    const std::vector<std::pair<double, MinutesSeconds>> cases = {
        {90.0, {1, 30}}, {89.5, {1, 30}}, {88.5, {1, 28}}, {59.5, {1, 0}}, {0.5, {0, 0}},
        {3600.0, {60, 0}}};
    for (const auto& [left, want] : cases) {
        SCOPED_TRACE(left);
        TimerComponent timer(7200);
        // The timer is never started, so the value set here stands as the time left, whatever the
        // clock says.
        timer.remaining_seconds = left;
        const MinutesSeconds got = remaining_minutes_seconds(timer);
        EXPECT_EQ(got.minutes, want.minutes);
        EXPECT_EQ(got.seconds, want.seconds);
    }
}

}  // namespace
}  // namespace lumora::testing
