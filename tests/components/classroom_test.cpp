/*
 * Checks the components for classroom use, from clock and date to scoreboard and random picker:
 * their defaults, conversions, labels, refusals and dictionary form. Today's date and the random
 * draws come from functions held in sources(), which tests replace to get fixed results. Those
 * functions and the C library's locale are shared by the whole process, so a test that changes
 * them puts them back before it ends, and such tests must not run side by side in threads. Most
 * components are made by kind through make_component or directly from Fields.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <ctime>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "components/components.h"
#include "core/errors.h"
#include "core/sources.h"
#include "support/field_keys.h"

namespace lumora {
namespace {

// A std::tm counts years from 1900 and months from 0, hence the subtractions. The weekday, with
// Sunday as 0, is stored as given and never worked out from the date, so the caller must pass a
// matching one where that matters.
std::tm day_of(int year, int month, int mday, int wday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    t.tm_wday = wday;
    t.tm_hour = 9;
    return t;
}

// Fixes today's date for the life of the object.
class FixedToday {
public:
    explicit FixedToday(std::tm today) {
        // The date is captured by copy: the parameter is gone once the constructor returns, while
        // the function is called later.
        sources().local_now = [today] { return today; };
    }

private:
    // Members are built before the constructor body runs, so this holds the earlier sources before
    // local_now is replaced, and puts them back when the object dies.
    ScopedSources restore_;
};

// The text is made during the call from the date sources() gives at that moment, so a FixedToday
// must be alive then.
std::string date_text(const char* style) {
    return DateComponent(Fields{{"format_style", style}}).current_text();
}

using testing::keys_of;

// Switches the C library to the first non-English locale installed, for the life of the object.
class ForeignLocale {
public:
    // A null name only asks for the current locale. The answer lies in storage a later setlocale
    // may overwrite, so it is copied into a string.
    ForeignLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        // setlocale returns null and changes nothing when a locale is not installed, so the loop
        // can simply try the next. If none is found, active_ stays empty.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "es_ES.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                active_ = name;
                return;
            }
        }
    }
    ~ForeignLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    // A copy would switch the locale back when it died, while the first object was still in use.
    ForeignLocale(const ForeignLocale&) = delete;
    ForeignLocale& operator=(const ForeignLocale&) = delete;

    const std::string& active() const { return active_; }

private:
    std::string saved_;
    std::string active_;
};

TEST(Classroom, DefaultsAndLabels) {
    FixedToday today(day_of(2026, 3, 5, 4));
    const struct {
        const char* kind;
        const char* label;
    } cases[] = {
        {"clock", "Clock"},
        {"date", "Date: 05/03/2026"},
        {"traffic_light", "Traffic light: green"},
        {"progress", "Progress: 50 percent"},
        {"reveal", "Reveal card: hidden"},
        {"scoreboard", "Scoreboard: Team A 0, Team B 0"},
        {"random_picker", "Random pupil picker"},
    };
    for (const auto& c : cases) {
        ComponentPtr made = make_component(c.kind, Fields::object());
        ASSERT_NE(made, nullptr) << c.kind;
        EXPECT_EQ(made->kind, c.kind);
        EXPECT_EQ(made->label(), c.label) << c.kind;
        EXPECT_EQ(made->x, 0.05);
        EXPECT_EQ(made->height, 0.2);
        EXPECT_EQ(made->id.size(), 10u);
    }

    ClockComponent clock;
    EXPECT_FALSE(clock.show_seconds);
    EXPECT_TRUE(clock.use_24_hour);
    DateComponent date;
    EXPECT_EQ(date.format_style, DateFormatStyle::Numeric);
    EXPECT_EQ(date.font_size, 32);
    RevealComponent reveal;
    EXPECT_EQ(reveal.prompt, "Reveal");
    EXPECT_EQ(reveal.answer, "Answer");
    EXPECT_EQ(reveal.font_size, 30);
    reveal.revealed = true;
    EXPECT_EQ(reveal.label(), "Reveal card: answer shown");
    RandomPickerComponent picker;
    EXPECT_TRUE(picker.names.empty());
    EXPECT_EQ(picker.current_choice, "");
}

TEST(Classroom, ConversionsOfTheConstructors) {
    // Values are held to 0 and 100, and a fraction is cut off, not rounded: 99.9 gives 99.
    EXPECT_EQ(ProgressComponent(Fields{{"value", 150}}).value, 100);
    EXPECT_EQ(ProgressComponent(Fields{{"value", -20}}).value, 0);
    EXPECT_EQ(ProgressComponent(Fields{{"value", "75"}}).value, 75);
    EXPECT_EQ(ProgressComponent(Fields{{"value", 99.9}}).value, 99);
    EXPECT_EQ(ProgressComponent(Fields{{"label_text", ""}}).label(), ": 50 percent");
    EXPECT_EQ(ProgressComponent(Fields{{"label_text", 3}}).label_text, "3");

    // Choices ignore letter case, and one that is not recognised falls back to the default without
    // an error. That holds for null and even for a list, as the traffic light shows below.
    EXPECT_EQ(DateComponent(Fields{{"format_style", "WEEKDAY"}}).format_style,
              DateFormatStyle::Weekday);
    EXPECT_EQ(DateComponent(Fields{{"format_style", "short"}}).format_style,
              DateFormatStyle::Numeric);
    EXPECT_EQ(DateComponent(Fields{{"format_style", nullptr}}).format_style,
              DateFormatStyle::Numeric);
    EXPECT_EQ(TrafficLightComponent(Fields{{"state", "RED"}}).state, TrafficLightState::Red);
    EXPECT_EQ(TrafficLightComponent(Fields{{"state", "Amber"}}).state, TrafficLightState::Amber);
    EXPECT_EQ(TrafficLightComponent(Fields{{"state", "blue"}}).state, TrafficLightState::Green);
    EXPECT_EQ(TrafficLightComponent(Fields{{"state", Fields::array({"red"})}}).state,
              TrafficLightState::Green);

    ClockComponent clock(Fields{{"show_seconds", "no"}, {"use_24_hour", 0}});
    EXPECT_TRUE(clock.show_seconds);  // any non-empty text is true
    EXPECT_FALSE(clock.use_24_hour);

    ScoreboardComponent score(
        Fields{{"left_score", "7"}, {"right_score", -3}, {"left_name", 1.5}, {"colour", "red"}});
    EXPECT_EQ(score.left_score, 7);
    EXPECT_EQ(score.right_score, -3);
    EXPECT_EQ(score.label(), "Scoreboard: 1.5 7, Team B -3");

    // Both ends of the signed 64-bit range are accepted, one given as a number and one as text.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    ScoreboardComponent extreme(Fields{{"left_score", lowest}, {"right_score", "9223372036854775807"}});
    EXPECT_EQ(extreme.label(),
              "Scoreboard: Team A -9223372036854775808, Team B 9223372036854775807");

    RandomPickerComponent picker(Fields{{"names", Fields::array({"Ada", 7, 2.0, true})},
                                        {"current_choice", "Zoe"}});
    EXPECT_EQ(picker.names, (std::vector<std::string>{"Ada", "7", "2.0", "True"}));
    EXPECT_EQ(picker.current_choice, "Zoe");  // need not be one of the names
    EXPECT_EQ(picker.label(), "Random pupil picker: Zoe");
    EXPECT_EQ(RandomPickerComponent(std::vector<std::string>{"A", "B"}).names,
              (std::vector<std::string>{"A", "B"}));
    // Null, zero, false and the empty values all mean no names, although 5 and "Ada" are refused
    // as names.
    for (const Fields& none : {Fields(nullptr), Fields(0), Fields(""), Fields(false),
                               Fields::array(), Fields::object()}) {
        EXPECT_TRUE(RandomPickerComponent(Fields{{"names", none}}).names.empty()) << none.dump();
    }
}

TEST(Classroom, BadValuesAreRefusedWithAnError) {
    const struct {
        const char* kind;
        Fields named;
        // True where the value is of a type that cannot be converted, false where the type will do
        // but the value is unreadable or out of range. Number text must be whole: "12.5" is
        // refused, although the number 99.9 is cut to 99.
        bool type_error;
    } cases[] = {
        // Scores beyond 64 bits are refused, never wrapped.
        {"scoreboard", {{"left_score", "9223372036854775808"}}, false},
        {"scoreboard", {{"right_score", "-9223372036854775809"}}, false},
        {"scoreboard", {{"left_score", 1e300}}, false},
        {"scoreboard", {{"right_score", std::numeric_limits<double>::quiet_NaN()}}, false},
        {"scoreboard", {{"left_score", std::numeric_limits<std::uint64_t>::max()}}, false},
        {"scoreboard", {{"left_score", "seven"}}, false},
        {"scoreboard", {{"left_score", nullptr}}, true},
        {"scoreboard", {{"left_name", nullptr}}, true},
        {"progress", {{"value", "12.5"}}, false},
        {"progress", {{"value", Fields::array({50})}}, true},
        {"date", {{"font_size", "big"}}, false},
        {"reveal", {{"font_size", std::numeric_limits<double>::infinity()}}, false},
        {"reveal", {{"answer", Fields::object({{"a", 1}})}}, true},
        // A text is one value, not a list of one-letter names.
        {"random_picker", {{"names", "Ada"}}, true},
        {"random_picker", {{"names", 5}}, true},
        {"random_picker", {{"names", Fields::object({{"Ada", 1}})}}, true},
        {"random_picker", {{"names", Fields::array({"Ada", nullptr})}}, true},
        {"random_picker", {{"names", Fields::array({Fields::array({"Ada"})})}}, true},
        {"clock", {{"kind", "clock"}}, true},
    };
    for (const auto& c : cases) {
        if (c.type_error) {
            EXPECT_THROW(make_component(c.kind, c.named), TypeError) << c.named.dump();
        } else {
            EXPECT_THROW(make_component(c.kind, c.named), ValueError) << c.named.dump();
        }
    }
    // A leading parameter given twice is refused like a doubled keyword.
    EXPECT_THROW(RandomPickerComponent(std::vector<std::string>{"A"}, Fields{{"names", "B"}}),
                 TypeError);
}

TEST(DateComponent, FifthOfMarchInEveryStyleWhateverTheLocale) {
    FixedToday today(day_of(2026, 3, 5, 4));
    ForeignLocale foreign;
    // Without a foreign locale the test still runs, but it no longer shows that the dates ignore
    // the locale.
    if (foreign.active().empty()) {
        std::printf("note: no non-English locale installed; dates checked in the process locale\n");
    } else {
        // The switch took effect: the C library itself now names the month otherwise.
        std::tm t = day_of(2026, 3, 5, 4);
        char buf[64];
        // strftime takes the month name from the current locale, so a name other than March proves
        // the switch worked. The component must still give English names below.
        std::strftime(buf, sizeof buf, "%B", &t);
        EXPECT_STRNE(buf, "March") << foreign.active();
    }
    EXPECT_EQ(date_text("numeric"), "05/03/2026");
    // The long and weekday styles drop the leading zero of the day, which the numeric style keeps.
    EXPECT_EQ(date_text("long"), "5 March 2026");
    EXPECT_EQ(date_text("weekday"), "Thursday 5 March 2026");
    EXPECT_EQ(DateComponent(Fields{{"format_style", "long"}}).label(), "Date: 5 March 2026");
}

TEST(DateComponent, TwoDigitDaysKeepBothDigits) {
    FixedToday today(day_of(2026, 11, 22, 0));
    EXPECT_EQ(date_text("numeric"), "22/11/2026");
    EXPECT_EQ(date_text("long"), "22 November 2026");
    EXPECT_EQ(date_text("weekday"), "Sunday 22 November 2026");
}

// Our English tables give what strftime gives in the C locale, for every month and weekday.
TEST(DateComponent, AgreesWithStrftimeInTheCLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    for (int month = 1; month <= 12; ++month) {
        for (int wday = 0; wday < 7; ++wday) {
            // The day runs from 1 to 18, so days with one and with two digits both occur. The
            // weekday need not be the true one for the date: strftime and the component both print
            // the field they are given.
            const std::tm t = day_of(2026, month, month + wday, wday);
            FixedToday today(t);
            char buf[80];
            std::strftime(buf, sizeof buf, "%d/%m/%Y", &t);
            EXPECT_EQ(date_text("numeric"), buf);
            std::strftime(buf, sizeof buf, "%d %B %Y", &t);
            // %d pads the day to two digits, so "05 March 2026" loses its first character before
            // the comparison.
            EXPECT_EQ(date_text("long"), std::string(buf).substr(buf[0] == '0' ? 1 : 0));
            std::strftime(buf, sizeof buf, "%A %d %B %Y", &t);
            std::string weekday = buf;
            // The padded day is the first zero after a space; the zero in 2026 follows a digit and
            // is not matched. Erasing at + 1 removes the zero and keeps the space.
            if (const auto at = weekday.find(" 0"); at != std::string::npos) {
                weekday.erase(at + 1, 1);
            }
            EXPECT_EQ(date_text("weekday"), weekday);
        }
    }
    // The checks in the loop do not end the test when they fail, so this line is reached. A fatal
    // ASSERT there would return early and leave the C locale set.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DateComponent, BrokenDownFieldsOutOfRangeGiveAMarkNotACrash) {
    std::tm t = day_of(2026, 1, 9, 0);
    // Valid months are 0 to 11 and weekdays 0 to 6, so these lie one past the end and one before
    // the start of the names. Each gives a "?" in its own place and the rest of the date stays.
    t.tm_mon = 12;
    t.tm_wday = -1;
    FixedToday today(t);
    EXPECT_EQ(date_text("long"), "9 ? 2026");
    EXPECT_EQ(date_text("weekday"), "? 9 ? 2026");
}

TEST(TrafficLightComponent, CyclesGreenAmberRed) {
    TrafficLightComponent light;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        // The label is read after the step, so the starting green is not in the list and the
        // fourth entry shows the cycle starting over.
        light.cycle();
        seen.push_back(light.label());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Traffic light: amber", "Traffic light: red",
                                              "Traffic light: green", "Traffic light: amber"}));
}

TEST(RandomPickerComponent, ChoosesWithTheInjectedRandomSource) {
    // Made before the source is replaced, so that it holds the earlier one and puts it back at the
    // end. The function set below refers to local variables of this test and must not be called
    // after it.
    ScopedSources restore;
    // Indexes into Ada, Ben, Ada: 2, 0 and 2 all pick Ada, from both of her places, and 1 picks
    // Ben.
    std::deque<std::size_t> draws = {2, 0, 2, 1};
    std::vector<std::size_t> asked;
    // There are four draws for four calls of choose; a fifth would read from an empty queue, which
    // is undefined.
    sources().random_index = [&](std::size_t n) {
        asked.push_back(n);
        const std::size_t i = draws.front();
        draws.pop_front();
        return i;
    };
    RandomPickerComponent picker(std::vector<std::string>{"Ada", "Ben", "Ada"});
    EXPECT_EQ(picker.choose(), "Ada");
    EXPECT_EQ(picker.choose(), "Ada");  // the same name may come twice in a row
    EXPECT_EQ(picker.current_choice, "Ada");
    EXPECT_EQ(picker.choose(), "Ada");
    EXPECT_EQ(picker.choose(), "Ben");
    EXPECT_EQ(picker.label(), "Random pupil picker: Ben");
    // One draw per choice, over the full list: the previous choice is not left out and equal names
    // are not merged.
    EXPECT_EQ(asked, (std::vector<std::size_t>{3, 3, 3, 3}));

    // A source that answers outside the list is an error, and the last choice stays.
    sources().random_index = [](std::size_t n) { return n; };
    EXPECT_THROW(picker.choose(), IndexError);
    EXPECT_EQ(picker.current_choice, "Ben");

    // No names: the choice clears without asking the source.
    picker.names.clear();
    asked.clear();
    // The source still answers n, here 0, which is no valid index in an empty list, so choose has
    // to return before using it.
    EXPECT_EQ(picker.choose(), "");
    EXPECT_EQ(picker.current_choice, "");
    EXPECT_EQ(picker.label(), "Random pupil picker");

    sources().random_index = [](std::size_t) { return 0; };
    RandomPickerComponent single(Fields{{"names", Fields::array({"Zoe"})}});
    EXPECT_EQ(single.choose(), "Zoe");
    EXPECT_EQ(single.choose(), "Zoe");
    EXPECT_EQ(single.label(), "Random pupil picker: Zoe");
}

TEST(Classroom, DictionaryFormKeysAndRoundTrip) {
    const std::vector<std::string> base = {"kind", "x", "y", "width", "height", "id"};
    const struct {
        const char* kind;
        // Values must differ from the defaults, or a field lost on the way would go unnoticed.
        // They must also be in the form that is written back: "AMBER" would be read but come out
        // as "amber".
        Fields own;  // non-default values, in field order
    } cases[] = {
        {"clock", {{"show_seconds", true}, {"use_24_hour", false}}},
        {"date", {{"format_style", "weekday"}, {"font_size", 40}}},
        {"traffic_light", {{"state", "amber"}}},
        {"progress", {{"value", 7}, {"label_text", "Reading"}}},
        {"reveal", {{"prompt", "Q"}, {"answer", "A"}, {"revealed", true}, {"font_size", 12}}},
        {"scoreboard",
         {{"left_name", "Reds"}, {"right_name", "Blues"}, {"left_score", -2}, {"right_score", 9}}},
        {"random_picker", {{"names", Fields::array({"Ada", "Ben"})}, {"current_choice", "Cy"}}},
    };
    for (const auto& c : cases) {
        // A copy, because c.own must keep just the component's own fields: its keys are added to
        // the expected list below.
        Fields named = c.own;
        named["x"] = 0.25;
        named["id"] = "abc";
        const Fields written = make_component(c.kind, named)->to_dict();
        std::vector<std::string> expected = base;
        for (const auto& item : c.own.items()) {
            expected.push_back(item.key());
            EXPECT_EQ(written[item.key()], item.value()) << c.kind << " " << item.key();
        }
        EXPECT_EQ(keys_of(written), expected) << c.kind;
        EXPECT_EQ(written["kind"], c.kind);
        EXPECT_EQ(written["x"], 0.25);
        EXPECT_EQ(written["id"], "abc");

        // The written form names its kind, which a constructor refuses, so it is taken out before
        // the values are used again.
        Fields again = written;
        again.erase("kind");
        EXPECT_EQ(make_component(c.kind, again)->to_dict(), written) << c.kind;
    }
}

TEST(Classroom, WrittenFormSharesNothingWithTheComponent) {
    RandomPickerComponent picker(std::vector<std::string>{"Ada"});
    Fields written = picker.to_dict();
    written["names"].push_back("Ben");
    written["names"][0] = "Zoe";
    EXPECT_EQ(picker.names, std::vector<std::string>{"Ada"});
}

TEST(Classroom, BoardsReadEveryClassroomKind) {
    FixedToday today(day_of(2026, 3, 5, 4));
    const Fields board = {
        {"name", "Games"},
        {"components",
         {{{"kind", "scoreboard"}, {"left_score", 3}},
          {{"kind", "Traffic_light"}},  // wrong letter case: skipped
          {{"kind", "traffic_light"}, {"state", "RED"}},
          {{"kind", "date"}, {"format_style", "long"}},
          {{"kind", "random_picker"}, {"names", Fields::array({"Ada"})}, {"current_choice", "Ada"}}}}};
    // An entry with an unknown kind is left out without an error, so five entries give four
    // components. The kind must match in letter case, though the state "RED" need not.
    const auto read = Board::from_dict(board);
    std::vector<std::string> labels;
    for (const auto& c : read->components) {
        labels.push_back(c->label());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Scoreboard: Team A 3, Team B 0",
                                                "Traffic light: red", "Date: 5 March 2026",
                                                "Random pupil picker: Ada"}));
    // Index 1 is the traffic light because the skipped entry leaves no gap. The state is written
    // in lower case, however it was read.
    EXPECT_EQ(read->to_dict()["components"][1]["state"], "red");
}

}  // namespace
}  // namespace lumora
