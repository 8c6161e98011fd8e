// The rule that tells typing that goes on from a deliberate key, judged on the times the display
// stamped on the keys, however late the program handles them.
#include "ui/access/typing_guard.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace lumora {
namespace {

// One press fed to the guard. `repeat` marks a press that comes from a key being held down, and
// `passes` is the answer expected from `lets_through`.
struct Key {
    std::int64_t at;  // the display's time of the press, in ms after the change
    int code;
    bool repeat;
    bool passes;
};

// One run of a fresh guard. An empty `last_before` means that no key came before the change, so
// the first key after it has no pause to wait for.
struct Case {
    const char* what;
    std::optional<std::int64_t> last_before;  // the last key before the change, in ms after it
    std::vector<Key> keys;
};

TEST(TypingGuard, AKeyCountsOnlyAfterAPauseInTheKeysOwnTimes) {
    // The edges of the pause are built from the guard's own constant, so they follow it. The plain
    // numbers do not: a gap of 250 ms must stay shorter than the pause and one of 1200 ms must
    // reach it.
    const std::int64_t quiet = TypingGuard::QUIET_MS;
    const std::vector<Case> cases = {
        {"typing at four keys a second across the change, then a pause",
         -100,
         {{150, 'r', false, false}, {400, 'i', false, false}, {650, WXK_SPACE, false, false},
          {900, 's', false, false}, {900 + quiet, WXK_RETURN, false, true},
          {900 + quiet + 10, WXK_SPACE, false, true}}},
        {"a key just short of the pause after the last key before the change",
         -100,
         {{quiet - 101, WXK_RETURN, false, false}}},
        {"the first key a pause after the last one before the change, read at any time",
         -1400,
         {{100, WXK_RETURN, false, true}}},
        {"no key before the change: the first one after it is taken",
         std::nullopt,
         {{50, WXK_TAB, false, true}}},
        {"keys pressed before the change, however far apart, answer nothing",
         -5000,
         {{-3000, WXK_SPACE, false, false}, {-1000, WXK_RETURN, false, false},
          {200, WXK_SPACE, false, true}}},
        {"keys handed over out of order: the latest one seen counts as the key before",
         -100,
         {{300, 'a', false, false}, {200, 'b', false, false}, {300 + quiet - 1, 'c', false, false},
          {300 + 2 * quiet, WXK_SPACE, false, true}}},
        {"a key held down across the change, however long",
         -40,
         {{5000, WXK_SPACE, true, false}, {5033, WXK_SPACE, true, false},
          {5033 + quiet, WXK_DOWN, false, true}}},
        {"Escape passes at once, also in mid-typing, and the guard still stands",
         -100,
         {{100, WXK_ESCAPE, false, true}, {200, WXK_ESCAPE, true, true}, {300, 'x', false, false}}},
    };
    // Near the largest time the display gives, so that some cases wrap around.
    for (const std::uint32_t changed : {1000000u, 4294967295u - 2000u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(changed);
            // The sum is made in signed 64 bits, so a negative offset works, and is then cut to 32
            // bits. With the change at 4294965295, an offset of 5000 gives 2999, a smaller number
            // than the change itself, and the guard must still see it as later.
            const auto at = [changed](std::int64_t ms) {
                return static_cast<std::uint32_t>(static_cast<std::int64_t>(changed) + ms);
            };
            TypingGuard guard;
            guard.arm(changed, c.last_before ? std::optional(at(*c.last_before)) : std::nullopt);
            // The keys go to the same guard in table order, since a refused key moves the start of
            // the next pause.
            for (const Key& key : c.keys) {
                EXPECT_EQ(guard.lets_through(key.code, key.repeat, at(key.at)), key.passes)
                    << key.code << " at " << key.at;
            }
        }
    }
}

TEST(TypingGuard, OnceAKeyHasPassedEveryKeyPassesUntilItIsArmedAgain) {
    TypingGuard guard;
    // A guard that was never armed holds nothing back, not even a repeat.
    EXPECT_TRUE(guard.lets_through('a', true, 10u));
    guard.arm(1000u, 990u);
    EXPECT_TRUE(guard.armed());
    EXPECT_FALSE(guard.lets_through('a', false, 1100u));
    // 800 ms after the refused key at 1100, which restarted the pause.
    EXPECT_TRUE(guard.lets_through(WXK_RETURN, false, 1900u));
    EXPECT_FALSE(guard.armed());
    EXPECT_TRUE(guard.lets_through(WXK_RETURN, true, 1901u));
    guard.arm(5000u, 4990u);
    EXPECT_FALSE(guard.lets_through(WXK_RETURN, false, 5001u));
    guard.disarm();
    // Just 1 ms after a refused key: disarming opens the guard without any pause.
    EXPECT_TRUE(guard.lets_through(WXK_RETURN, false, 5002u));
}

}  // namespace
}  // namespace lumora
