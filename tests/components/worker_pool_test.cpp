#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/bounded_child.h"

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
        SCOPED_TRACE(::testing::Message() << c.count << " indices");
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

// Workers busy with long jobs (pictures being decoded) do not hold a check shared out after
// them: the caller tries every index itself and returns, the helpers it asked for still
// queued; when they start they find nothing left to do.
TEST(WorkerPoolAny, TheCallerDoesNotWaitForHelpersQueuedBehindOtherJobs) {
    WorkerPool pool(2);
    std::promise<void> go;
    const std::shared_future<void> gate = go.get_future().share();
    std::vector<std::future<void>> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(pool.submit([gate] { gate.wait(); }));
    }
    std::vector<std::atomic<int>> tried(64);
    EXPECT_TRUE(pool.any(64, [&](std::size_t i) {
        ++tried[i];
        return i == 63;
    }));
    for (std::size_t i = 0; i < tried.size(); ++i) {
        EXPECT_EQ(tried[i].load(), 1) << i;
    }
    go.set_value();
    for (auto& job : busy) {
        job.get();
    }
    EXPECT_EQ(pool.submit([] { return 7; }).get(), 7);
}

TEST(WorkerPoolSubmit, AJobsErrorComesBackThroughItsFuture) {
    WorkerPool pool(2);
    auto fails = pool.submit([]() -> int { throw std::invalid_argument("no picture"); });
    auto works = pool.submit([] { return 42; });
    EXPECT_THROW(fails.get(), std::invalid_argument);
    EXPECT_EQ(works.get(), 42);
}

// A child forked once the program's workers have started has none of their threads; its work
// handed to the pool, one job or shared out, is done by workers of its own.
TEST(WorkerPoolShared, AChildForkedAfterTheWorkersStartedHasWorkersOfItsOwn) {
    ASSERT_EQ(WorkerPool::shared().submit([] { return 1; }).get(), 1);
    const auto outcome = testing::run_bounded([] {
        const int answer = WorkerPool::shared().submit([] { return 42; }).get();
        std::atomic<int> shared_out{0};
        WorkerPool::shared().each(64, [&](std::size_t) { ++shared_out; });
        return std::to_string(answer) + ", " + std::to_string(shared_out.load());
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "42, 64");
    // The parent's workers go on as before.
    EXPECT_EQ(WorkerPool::shared().submit([] { return 2; }).get(), 2);
}

// Every job handed out before the call has ended when it returns, those still queued too.
TEST(WorkerPoolShared, FinishingTheJobsWaitsForTheQueuedOnesToo) {
    std::promise<void> go;
    const std::shared_future<void> gate = go.get_future().share();
    std::atomic<int> done{0};
    constexpr int JOBS = 20;
    for (int i = 0; i < JOBS; ++i) {
        WorkerPool::shared().submit([gate, &done] {
            gate.wait();
            ++done;
        });
    }
    std::thread opener([&go] { go.set_value(); });
    WorkerPool::finish_shared_jobs();
    EXPECT_EQ(done.load(), JOBS);
    opener.join();
}

}  // namespace
}  // namespace lumora
