// The rule that tells a held key's repeats from new presses, fed the display's key events.
#include "platform/held_keys.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using Mark = held_keys::DisplayKey::Mark;

struct Event {
    std::uint32_t keycode;
    std::uint32_t time;
    bool press;
    Mark mark;
    bool repeat;  // what a press is taken for
};

struct Case {
    const char* what;
    std::vector<Event> events;
};

TEST(HeldKeys, APressOfAKeyAlreadyDownIsARepeat) {
    // Cases far apart in time, the last across the largest time the display gives.
    const std::uint32_t base = 4294967296u - 300u - 5u * 100000u;
    const std::vector<Case> cases = {
        {"presses with releases between",
         {{40, 100, true, Mark::none, false}, {40, 150, false, Mark::none, false},
          {40, 200, true, Mark::none, false}, {40, 230, false, Mark::none, false}}},
        {"a key held until the display repeats it, then let go and pressed again",
         {{41, 100, true, Mark::none, false}, {41, 760, true, Mark::none, true},
          {41, 800, true, Mark::none, true}, {41, 830, false, Mark::none, false},
          {41, 900, true, Mark::none, false}}},
        {"another key pressed while one is held is no repeat of it",
         {{42, 100, true, Mark::none, false}, {43, 300, true, Mark::none, false},
          {42, 760, true, Mark::none, true}, {43, 770, false, Mark::none, false},
          {42, 780, false, Mark::none, false}}},
        {"a key whose release never came is pressed anew once its repeat delay is long past",
         {{44, 100, true, Mark::none, false}, {44, 5100, true, Mark::none, false}}},
        {"the display's own mark decides, whatever was seen before",
         {{45, 100, true, Mark::first, false}, {45, 140, true, Mark::first, false},
          {45, 700, true, Mark::repeat, true}}},
        {"times that wrap around past their largest value",
         {{46, 100, true, Mark::none, false}, {46, 250, false, Mark::none, false},
          {46, 400, true, Mark::none, false}, {46, 1060, true, Mark::none, true}}},
    };
    std::uint32_t offset = base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Event& e : c.events) {
            const std::uint32_t time = offset + e.time;
            held_keys::see({e.keycode, time, e.press, e.mark});
            if (e.press) {
                EXPECT_EQ(held_keys::repeats(e.keycode, time), e.repeat) << e.time;
            }
        }
        offset += 100000;
    }
    // A press the display never told of is no repeat.
    EXPECT_FALSE(held_keys::repeats(47, 123));
}

// The latest press taken in, whatever key and whether or not it repeats; a release is no press.
TEST(HeldKeys, TheLatestPressIsRemembered) {
    held_keys::see({50, 7000, true, Mark::none});
    held_keys::see({51, 7100, true, Mark::repeat});
    EXPECT_EQ(held_keys::latest_press_time(), 7100u);
    held_keys::see({50, 7200, false, Mark::none});
    EXPECT_EQ(held_keys::latest_press_time(), 7100u);
}

TEST(HeldKeys, ElapsedTimeIsADistanceAcrossTheWrap) {
    EXPECT_EQ(held_keys::elapsed_ms(100, 850), 750);
    EXPECT_EQ(held_keys::elapsed_ms(850, 100), -750);
    EXPECT_EQ(held_keys::elapsed_ms(4294967000u, 200), 496);
    EXPECT_EQ(held_keys::elapsed_ms(200, 4294967000u), -496);
}

}  // namespace
}  // namespace lumora
