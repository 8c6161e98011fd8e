#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lumora {
namespace {

// Each index tried at most once, whoever tries it; the answer is whether one holds.
TEST(WorkerPoolAny, FindsTheIndexThatHoldsAndTriesNoneTwice) {
    WorkerPool pool(3);
    struct Case {
        std::size_t count;
        std::optional<std::size_t> holds;
    };
    const Case cases[] = {
        {0, std::nullopt}, {1, 0},   {7, std::nullopt}, {7, 6},   {200, std::nullopt},
        {200, 0},          {200, 99}, {200, 199},       {9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " indices");
        std::vector<std::atomic<int>> tried(c.count);
        const bool found = pool.any(c.count, [&](std::size_t i) {
            ++tried[i];
            return c.holds && i == *c.holds;
        });
        EXPECT_EQ(found, c.holds.has_value());
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_LE(tried[i].load(), 1) << i;
            // With nothing found every index is tried.
            if (!c.holds) {
                EXPECT_EQ(tried[i].load(), 1) << i;
            }
        }
    }
}

TEST(WorkerPoolAny, AnErrorComesBackToTheCallerOnceEveryTestHasEnded) {
    WorkerPool pool(3);
    std::atomic<int> running{0};
    EXPECT_THROW(pool.any(400,
                          [&](std::size_t i) {
                              ++running;
                              if (i == 150) {
                                  --running;
                                  throw std::runtime_error("board 150");
                              }
                              --running;
                              return false;
                          }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

// A job of the pool that asks the pool again is not left waiting for workers that are all
// busy waiting themselves.
TEST(WorkerPoolAny, AJobOfThePoolMayAskItAgain) {
    WorkerPool pool(1);
    auto outer = pool.submit([&pool] {
        return pool.any(100, [](std::size_t i) { return i == 73; });
    });
    EXPECT_TRUE(outer.get());
}

TEST(WorkerPoolSubmit, AJobsErrorComesBackThroughItsFuture) {
    WorkerPool pool(2);
    auto fails = pool.submit([]() -> int { throw std::invalid_argument("no picture"); });
    auto works = pool.submit([] { return 42; });
    EXPECT_THROW(fails.get(), std::invalid_argument);
    EXPECT_EQ(works.get(), 42);
}

}  // namespace
}  // namespace lumora
