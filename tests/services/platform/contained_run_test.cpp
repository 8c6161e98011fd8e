// Work run in a child of its own: whatever ends the child, the parent gets no value and goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/contained_run.h"

namespace lumora {
namespace {

TEST(ContainedRun, WhatTheChildReturnsComesBackWhole) {
    // More than a pipe holds, so the parent must read while the child writes.
    const std::string big(3 << 20, 'x');
    EXPECT_EQ(contained::run([&] { return big; }, {}), big);
    EXPECT_EQ(contained::run([] { return std::string(); }, {}), std::string());
}

TEST(ContainedRun, AChildEndedBySignalGivesNoValue) {
    for (const int sig : {SIGSEGV, SIGABRT, SIGKILL}) {
        SCOPED_TRACE(sig);
        const auto reply = contained::run(
            [sig] {
                ::raise(sig);
                return std::string("survived");
            },
            {});
        EXPECT_FALSE(reply.has_value());
    }
}

TEST(ContainedRun, AChildPastItsTimeIsEndedAndGivesNoValue) {
    // Waiting (the wall-clock limit) and spinning (the processor limit).
    const auto waiting = contained::run(
        [] {
            for (;;) ::pause();
            return std::string("woke");
        },
        {.seconds = 1});
    EXPECT_FALSE(waiting.has_value());
    const auto spinning = contained::run(
        [] {
            volatile unsigned long spins = 0;
            for (;;) spins = spins + 1;
            return std::string("done");
        },
        {.seconds = 1});
    EXPECT_FALSE(spinning.has_value());
}

TEST(ContainedRun, AnExceptionInTheChildGivesNoValue) {
    const auto reply = contained::run(
        []() -> std::string { throw std::runtime_error("the reader's own text"); }, {});
    EXPECT_FALSE(reply.has_value());
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(ContainedRun, AChildPastItsAddressSpaceGivesNoValue) {
    // Only reserved, so without the limit it would succeed without using the memory.
    const auto reply = contained::run(
        [] {
            std::string s;
            s.reserve(std::size_t{8} << 30);
            return std::string("reserved");
        },
        {.extra_address_bytes = std::size_t{256} << 20});
    EXPECT_FALSE(reply.has_value());
    EXPECT_EQ(contained::run([] { return std::string("ok"); }, {.extra_address_bytes = std::size_t{256} << 20}),
              "ok");
}
#endif

}  // namespace
}  // namespace lumora
