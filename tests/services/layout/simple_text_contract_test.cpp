// The texts of the classroom components.
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "core/sources.h"
#include "services/layout/simple_text_contract.h"
#include "support/wx_printers.h"

namespace lumora {

// This overload sits in lumora itself, not in the unnamed namespace, because googletest finds it
// by argument-dependent lookup on SimpleTextSpec. The rectangle goes to the global overload, so a
// failed comparison shows label, text, size, weight and position together.
void PrintTo(const SimpleTextSpec& s, std::ostream* os) {
    *os << s.label() << " \"" << s.text() << "\" " << s.font_size() << (s.bold() ? " bold " : " ");
    ::PrintTo(s.rect(), os);
}

namespace {

// The arguments follow std::tm: months count from 0 and years from 1900, so the defaults 5, 2, 126
// mean 5 March 2026. The weekday is fixed at 4, Thursday, which is right for that date but is not
// worked out again for another one.
std::tm clock_at(int hour, int minute, int second, int day = 5, int month = 2, int year = 126) {
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_mday = day;
    t.tm_mon = month;
    t.tm_year = year;
    t.tm_wday = 4;
    return t;
}

// Returns the text of the clock's single spec. EXPECT_EQ lets the function run on after a failure,
// so the empty case is caught before specs[0] is read.
std::string clock_at(bool use_24_hour, bool show_seconds, const std::tm& now) {
    ClockComponent clock(Fields{{"use_24_hour", use_24_hour}, {"show_seconds", show_seconds}});
    const auto specs = simple_text_specs(clock, wxRect(0, 0, 100, 100), now);
    EXPECT_EQ(specs.size(), 1u);
    return specs.empty() ? "" : specs[0].text();
}

TEST(ClockText, TwelveAndTwentyFourHourWithOneLeadingZeroDropped) {
    struct Case {
        std::tm now;
        bool use_24_hour;
        bool show_seconds;
        std::string text;
    };
    // In 24-hour form 09:05 loses its zero, while 00:00:00 loses only the first one and becomes
    // 0:00:00. In 12-hour form hour 0 reads 12 AM and hour 12 reads 12 PM.
    const Case cases[] = {
        {clock_at(21, 7, 4), true, false, "21:07"},         {clock_at(21, 7, 4), false, true, "9:07:04 PM"},
        {clock_at(9, 5, 0), true, false, "9:05"},           {clock_at(9, 5, 0), false, false, "9:05 AM"},
        {clock_at(10, 5, 0), false, false, "10:05 AM"},     {clock_at(12, 40, 0), false, false, "12:40 PM"},
        {clock_at(0, 0, 0), true, true, "0:00:00"},         {clock_at(0, 0, 0), false, true, "12:00:00 AM"},
        {clock_at(0, 5, 0), true, false, "0:05"},           {clock_at(0, 30, 9), true, true, "0:30:09"},
        {clock_at(23, 59, 59), false, true, "11:59:59 PM"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(clock_at(k.use_24_hour, k.show_seconds, k.now), k.text) << k.text;
    }
}

TEST(ClockText, WithoutAGivenTimeReadsTheLocalClock) {
    ScopedSources scoped;
    // The call below passes no time, so the text has to come from this source: 14:03 reads 2:03
    // PM.
    sources().local_now = [] { return clock_at(14, 3, 0); };
    ClockComponent clock(Fields{{"use_24_hour", false}});
    const auto specs = simple_text_specs(clock, wxRect(0, 0, 100, 100));
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].text(), "2:03 PM");
}

TEST(SimpleTextSpecs, SizesFollowTheRectangleHeight) {
    const ClockComponent clock;
    const ProgressComponent progress;
    const ScoreboardComponent score;
    struct Case {
        const BoardComponent* component;
        int height;
        std::int64_t size;
    };
    // Each kind has a share of the height and two limits. The clock takes half: 100 gives 50, 30
    // is raised to 24 and 200 is held at 72. Progress and scoreboard take a quarter, so 100 gives
    // 25, but at height 40 the quarter of 10 becomes 16 for one and 20 for the other.
    const Case cases[] = {
        {&clock, 30, 24},    {&clock, 100, 50},    {&clock, 200, 72},
        {&progress, 40, 16}, {&progress, 100, 25}, {&progress, 400, 32},
        {&score, 100, 25},   {&score, 400, 46},    {&score, 40, 20},
    };
    for (const auto& k : cases) {
        // The scoreboard yields two specs, and both must have the size of the case.
        for (const auto& spec :
             simple_text_specs(*k.component, wxRect(0, 0, 300, k.height), clock_at(9, 0, 0))) {
            EXPECT_EQ(spec.font_size(), k.size) << spec.label() << " " << k.height;
        }
    }
}

TEST(SimpleTextSpecs, TextsRectanglesAndLabelsOfEachKind) {
    ScopedSources scoped;
    sources().local_now = [] { return clock_at(9, 0, 0, 5, 2, 126); };
    const wxRect rect(10, 20, 201, 100);

    ProgressComponent progress(Fields{{"label_text", "Progress"}, {"value", 50}});
    EXPECT_EQ(simple_text_specs(progress, rect),
              (std::vector<SimpleTextSpec>{
                  SimpleTextSpec("Progress: 50%", 25, rect, true, "Progress label")}));

    ScoreboardComponent score;
    EXPECT_EQ(
        simple_text_specs(score, rect),
        (std::vector<SimpleTextSpec>{
            SimpleTextSpec("Team A\n0", 25, wxRect(10, 20, 100, 100), true, "Left scoreboard",
                                 SIMPLE_TEXT_INSET),
            SimpleTextSpec("Team B\n0", 25, wxRect(110, 20, 101, 100), true, "Right scoreboard")}));
    // The left half is rounded down and the right one takes the remainder: 201 splits into 100 and
    // 101 above, and a width of 1 into 0 and 1.
    const auto thin = simple_text_specs(score, wxRect(0, 0, 1, 100));
    EXPECT_EQ(thin[0].rect().width, 0);
    EXPECT_EQ(thin[1].rect(), wxRect(0, 0, 1, 100));

    RandomPickerComponent picker;
    EXPECT_EQ(simple_text_specs(picker, rect),
              (std::vector<SimpleTextSpec>{
                  SimpleTextSpec("Press Space to choose", 34, rect, true, "Random pupil picker")}));
    // A choice replaces the prompt, while the size stays as it was.
    picker.current_choice = "Ada";
    EXPECT_EQ(simple_text_specs(picker, rect)[0].text(), "Ada");
    EXPECT_EQ(simple_text_specs(picker, rect)[0].font_size(), 34);

    DateComponent date(Fields{{"format_style", "long"}, {"font_size", 41}});
    EXPECT_EQ(
        simple_text_specs(date, rect),
        (std::vector<SimpleTextSpec>{SimpleTextSpec("5 March 2026", 41, rect, false, "Date")}));
    // The date keeps the size from its own field, whatever the height of the rectangle.
    EXPECT_EQ(simple_text_specs(date, wxRect(0, 0, 10, 1000))[0].font_size(), 41);

    EXPECT_EQ(simple_text_specs(ClockComponent(), rect)[0],
              SimpleTextSpec("9:00", 50, rect, true, "Clock"));
}

TEST(SimpleTextSpecs, OtherKindsHaveNone) {
    const TextComponent text;
    const TableComponent table;
    const TimerComponent timer;
    const TrafficLightComponent light;
    const RevealComponent reveal;
    // Kinds without such texts give an empty list, not an error.
    for (const BoardComponent* c :
         std::vector<const BoardComponent*>{&text, &table, &timer, &light, &reveal}) {
        EXPECT_TRUE(simple_text_specs(*c, wxRect(0, 0, 100, 100)).empty()) << c->kind;
    }
}

}  // namespace
}  // namespace lumora
