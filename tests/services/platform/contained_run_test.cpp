// Work run in a child of its own: whatever ends the child, the parent gets no value and goes on.
// Helper programs serve requests side by side, and one that stops or dies costs only its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <span>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/contained_run.h"
#include "platform/picture_decoder.h"
#include "support/bounded_child.h"
#include "support/crafted_pictures.h"
#include "support/test_env.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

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

// ---- Helpers of a program of ours: the picture decoder, beside the test programs. ----

std::string decoder_program() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
            "lumora-picture-decoder")
        .string();
}

// A request the decoder answers: a PNG of 3 x 2.
std::string png_request() {
    wxImage image(3, 2);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return picture_decoder::request_head(wxBITMAP_TYPE_PNG) + bytes;
}

// Whether the decoder answered with the picture's pixels in the memory it shares.
bool answered(contained::HelperPool& pool, std::chrono::milliseconds watchdog = 60s) {
    return pool.call(
        {png_request()}, 64,
        [](std::string_view, std::span<const unsigned char> shared) { return shared.size() >= 18; },
        watchdog);
}

bool taken(std::string_view, std::span<const unsigned char>) { return true; }

template <class Condition>
bool comes_true(Condition condition) {
    // The limit only ends a test that would wait for ever.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

const contained::Limits DECODER_LIMITS{std::size_t{1} << 30, 10, 30};

// A stopped helper, whether the request fits the socket's buffer (the wait for the answer
// overruns) or not (the sending overruns), is ended at the watchdog: its request is lost, and
// a helper started in its place answers the next.
TEST(HelperPool, AStoppedHelperCostsOnlyItsRequest) {
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"within the socket's buffer", std::string(16, 'x')},
        {"far past the socket's buffer", std::string(std::size_t{16} << 20, 'x')},
    };
    contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(answered(pool));
        const std::vector<int> before = pool.pids();
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(::kill(before[0], SIGSTOP), 0);
        EXPECT_FALSE(pool.call({c.request}, 64, taken, 300ms));
        EXPECT_TRUE(comes_true([&] { return testing::process_ended(before[0]); }));
        EXPECT_EQ(pool.last_pid(), 0);
        EXPECT_TRUE(answered(pool));
        EXPECT_NE(pool.last_pid(), before[0]);
    }
}

// Two requests are under way in two helpers at once: both stopped, each holds one, and both
// are answered once they go on.
TEST(HelperPool, RequestsFromSeveralThreadsAreServedSideBySide) {
    contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 2, 0);
    ASSERT_TRUE(answered(pool));
    // The second is started beside the first request, not by it.
    ASSERT_TRUE(comes_true([&] { return pool.pids().size() == 2; }));
    const std::vector<int> helpers = pool.pids();
    for (const int pid : helpers) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    bool first = false;
    bool second = false;
    std::thread a([&] { first = answered(pool); });
    std::thread b([&] { second = answered(pool); });
    EXPECT_TRUE(comes_true([&] { return pool.serving_now() == 2; }));
    for (const int pid : helpers) ::kill(pid, SIGCONT);
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(pool.pids().size(), 2u);
}

// The caller's own work runs once, after the request is with the helper and before its answer
// is read; a helper that dies meanwhile costs only that request, and the next is answered by
// one started in its place.
TEST(HelperPool, WorkMeanwhileRunsBeforeTheAnswerIsRead) {
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies);
        contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
        ASSERT_TRUE(answered(pool));
        const int serving = pool.last_pid();
        // Stopped, it answers nothing before the work meanwhile lets it go on, or ends it.
        ASSERT_EQ(::kill(serving, SIGSTOP), 0);
        std::vector<std::string> seen;
        const bool answer = pool.call(
            {png_request()}, 64,
            [&](std::string_view, std::span<const unsigned char>) {
                seen.push_back("answer");
                return true;
            },
            std::nullopt,
            [&] {
                seen.push_back(pool.serving_now() == 1 ? "meanwhile, serving" : "meanwhile");
                ::kill(serving, dies ? SIGKILL : SIGCONT);
            });
        if (dies) {
            EXPECT_FALSE(answer);
            EXPECT_EQ(seen, (std::vector<std::string>{"meanwhile, serving"}));
            EXPECT_TRUE(comes_true([&] { return testing::process_ended(serving); }));
            EXPECT_TRUE(answered(pool));
            EXPECT_NE(pool.last_pid(), serving);
        } else {
            EXPECT_TRUE(answer);
            EXPECT_EQ(seen, (std::vector<std::string>{"meanwhile, serving", "answer"}));
            EXPECT_EQ(pool.last_pid(), serving);
        }
    }
}

// A helper that died while idle is noticed before it is asked: the next request is answered.
TEST(HelperPool, AHelperThatDiedIdleIsReplacedBeforeTheNextRequest) {
    for (const std::size_t spares : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(spares);
        contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, spares);
        ASSERT_TRUE(answered(pool));
        const int idle = pool.last_pid();
        ASSERT_GT(idle, 0);
        ASSERT_EQ(::kill(idle, SIGKILL), 0);
        ASSERT_TRUE(comes_true([&] { return testing::process_ended(idle); }));
        EXPECT_TRUE(answered(pool));
        EXPECT_NE(pool.last_pid(), idle);
    }
}

// A request that ends the decoder serving it: a bitmap of height 0 fails the toolkit's
// assertion.
std::string ending_request() {
    return picture_decoder::request_head(wxBITMAP_TYPE_BMP) +
           testing::bitmap_file(4, 0, 24, 0, 0, "", std::string(4, '\x00'));
}

// A request the decoder answers with a PNG of 3 x 2 of one red; the first byte of its pixels
// says which request the answer is to.
std::string png_request_of(unsigned char red) {
    wxImage image(3, 2);
    image.SetRGB(wxRect(0, 0, 3, 2), red, 0, 0);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return picture_decoder::request_head(wxBITMAP_TYPE_PNG) + bytes;
}

// Requests sent ahead from the work meanwhile go to the helper serving the call, which answers
// them next, in their order; the thread's next calls only wait for those answers. The helper
// writes each in a memory it shares that no answer still to be read uses, so the answer before
// is whole however long the editor takes to read it. When the helper dies of the request
// before, the one sent ahead goes to another.
TEST(HelperPool, ARequestSentAheadIsAnsweredNextAndSpoilsNoAnswerBefore) {
    contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
    ASSERT_TRUE(answered(pool));
    const int serving = pool.last_pid();
    std::vector<int> reds;
    const auto read_red = [&](std::string_view, std::span<const unsigned char> shared) {
        reds.push_back(shared.empty() ? -1 : shared[0]);
        return true;
    };
    // Time for the helper to decode the requests sent ahead before the answer is read.
    const auto read_slowly = [&](std::string_view answer, std::span<const unsigned char> shared) {
        std::this_thread::sleep_for(200ms);
        return read_red(answer, shared);
    };
    bool sent = false;
    bool third = true;
    ASSERT_TRUE(pool.call({png_request_of(10)}, 64, read_slowly, std::nullopt, [&] {
        sent = pool.send_ahead({png_request_of(20)}) && pool.send_ahead({png_request_of(30)});
        third = pool.send_ahead({png_request_of(99)});
    }));
    EXPECT_TRUE(sent);
    EXPECT_FALSE(third);  // as many wait as there are memories besides the one being read
    EXPECT_EQ(pool.serving_now(), 1u);  // held for the requests sent ahead
    ASSERT_TRUE(pool.call({png_request_of(20)}, 64, read_slowly));
    ASSERT_TRUE(pool.call({png_request_of(30)}, 64, read_red));
    EXPECT_EQ(reds, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(pool.last_pid(), serving);
    EXPECT_EQ(pool.serving_now(), 0u);
    EXPECT_FALSE(pool.send_ahead({png_request_of(30)}));  // no call under way

    // Stopped until the request is sent ahead, so that it is sent before the helper dies.
    ASSERT_EQ(::kill(serving, SIGSTOP), 0);
    sent = false;
    EXPECT_FALSE(pool.call({ending_request()}, 64, taken, std::nullopt, [&] {
        sent = pool.send_ahead({png_request_of(40)});
        ::kill(serving, SIGCONT);
    }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(pool.serving_now(), 0u);
    ASSERT_TRUE(pool.call({png_request_of(40)}, 64, read_red));
    EXPECT_EQ(reds.back(), 40);
    EXPECT_NE(pool.last_pid(), serving);
}

// An exception from the caller's work (its reader of the answer, or its work meanwhile: no
// memory for a copy, say) reaches the caller and costs only that call: with one place to serve,
// the next request is answered instead of waiting for ever for the place, nothing can be sent
// ahead to the call that is over, and the request sent ahead from it is answered afresh with
// its own pixels. In a child: a call that waits for ever ends it.
TEST(HelperPool, AnExceptionFromTheCallersWorkCostsOnlyThatCall) {
    const auto outcome = testing::run_bounded([] {
        std::string seen;
        for (const bool in_reader : {true, false}) {
            seen += in_reader ? "reader:" : "meanwhile:";
            contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
            if (!answered(pool)) return seen + " no first answer";
            try {
                pool.call(
                    {png_request_of(10)}, 64,
                    [&](std::string_view, std::span<const unsigned char>) -> bool {
                        if (in_reader) throw std::runtime_error("no memory for the copy");
                        return true;
                    },
                    std::nullopt,
                    [&] {
                        if (!pool.send_ahead({png_request_of(20)})) seen += " not sent ahead";
                        if (!in_reader) throw std::runtime_error("no memory meanwhile");
                    });
                seen += " returned";
            } catch (const std::runtime_error&) {
                seen += " threw";
            }
            seen += " serving " + std::to_string(pool.serving_now());
            seen += ", ahead " + std::to_string(pool.requests_ahead());
            if (pool.send_ahead({png_request_of(30)})) seen += ", sent ahead after the call";
            int red = -1;
            const auto read_red = [&](std::string_view, std::span<const unsigned char> shared) {
                red = shared.empty() ? -1 : shared[0];
                return true;
            };
            const bool next = pool.call({png_request_of(20)}, 64, read_red);
            seen += next ? ", next answered " + std::to_string(red) : ", next not answered";
            seen += "; ";
        }
        return seen;
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text,
              "reader: threw serving 0, ahead 0, next answered 20; "
              "meanwhile: threw serving 0, ahead 0, next answered 20; ");
}

// A thread that keeps sending its next request ahead keeps its helper from one call to the
// next; another caller waiting for that place (Add image's decode beside a board of small
// pictures) is given it when the requests already sent are answered, not when the chain ends.
// Here the chain ends only once the other caller is answered. In a child: a chain that never
// lets go is ended by its bound.
TEST(HelperPool, ACallerWaitingForAPlaceIsNotKeptWaitingByAChainSentAhead) {
    const auto outcome = testing::run_bounded([] {
        contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
        if (!answered(pool)) return std::string("no first answer");
        std::atomic<bool> chaining = false;
        std::atomic<bool> other_answered = false;
        std::thread other([&] {
            while (!chaining) std::this_thread::yield();
            other_answered = answered(pool);
        });
        int chained = 0;
        bool sent = true;
        while (!other_answered || pool.requests_ahead() > 0) {
            const bool ok = pool.call({png_request_of(10)}, 64, taken, std::nullopt, [&] {
                sent = !other_answered && pool.send_ahead({png_request_of(10)});
                chained += sent ? 1 : 0;
            });
            if (!ok) break;
            chaining = chained > 0;
        }
        other.join();
        return std::string(other_answered ? "answered" : "not answered") +
               (chained > 0 ? " beside a chain" : " with no chain");
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "answered beside a chain");
}

// Callers that chain requests ahead (the picture workers) do not break each other's chains:
// one of them waiting for the place another chains on leaves that chain sending ahead, since
// the chain serves the same pictures it would. The waiter is served once the chain ends.
TEST(HelperPool, ChainsSentAheadAreNotBrokenByAnotherChainWaiting) {
    const auto outcome = testing::run_bounded([] {
        contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
        if (!answered(pool)) return std::string("no first answer");
        std::atomic<pid_t> other_thread = 0;
        std::atomic<bool> other_answered = false;
        const auto chain_step = [&](bool ahead, int& sent) {
            return pool.call({png_request_of(10)}, 64, taken, std::nullopt, [&] {
                if (ahead && pool.send_ahead({png_request_of(10)})) ++sent;
            });
        };
        int sent = 0;
        if (!chain_step(true, sent)) return std::string("no chain");
        std::thread other([&] {
            other_thread = static_cast<pid_t>(::gettid());
            int none = 0;
            other_answered = chain_step(false, none);
        });
        // Asleep, it waits for the place.
        const auto asleep = [&] {
            const pid_t tid = other_thread;
            std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto end = line.rfind(')');
            return tid != 0 && end != std::string::npos && end + 2 < line.size() &&
                   line[end + 2] == 'S';
        };
        if (!comes_true(asleep)) return std::string("the other caller never waited");
        constexpr int STEPS = 20;
        for (int step = 0; step < STEPS; ++step) {
            if (!chain_step(true, sent)) return std::string("a chained call failed");
        }
        while (pool.requests_ahead() > 0) {
            int none = 0;
            if (!chain_step(false, none)) return std::string("a request sent ahead failed");
        }
        other.join();
        return "sent ahead " + std::to_string(sent) + ", other " +
               (other_answered ? "answered" : "not answered");
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "sent ahead 21, other answered");
}

// A copy of the editor forked while one of its threads waits for a place has no such thread:
// its own first call is served, rather than waiting behind a waiter that is not there.
TEST(HelperPool, AForkedCopyIsServedWhileTheEditorsCallersWait) {
    contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 0);
    ASSERT_TRUE(answered(pool));
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::thread holder([&] {
        pool.call({png_request()}, 64, taken, std::nullopt, [&] {
            holding = true;
            while (!release) std::this_thread::sleep_for(1ms);
        });
    });
    ASSERT_TRUE(comes_true([&] { return holding.load(); }));
    std::thread waiter([&] { answered(pool); });
    const bool waiting = comes_true([&] { return pool.waiting_now() == 1; });
    const auto copy = contained::run(
        [&] { return std::string(answered(pool) ? "answered" : "not answered"); },
        {.seconds = 10});
    release = true;
    holder.join();
    waiter.join();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(copy, "answered");
}

// Neither the request that ended a helper nor the next one waits for a start: with the
// program that starts helpers stopped, the first comes back refused and the spare, ready with
// its memory, answers the next. A start waited for there would be given up on, and the stopped
// starter ended in its place.
TEST(HelperPool, AHelperThatDiesIsReplacedWithoutHoldingARequest) {
    contained::HelperPool pool(decoder_program(), DECODER_LIMITS, 1, 1);
    ASSERT_TRUE(answered(pool));
    ASSERT_TRUE(comes_true([&] { return pool.pids().size() == 2; }));
    const int serving = pool.last_pid();
    const int starter = std::stoi(testing::process_field(serving, 1));
    ASSERT_GT(starter, 1);
    ASSERT_EQ(::kill(starter, SIGSTOP), 0);
    EXPECT_FALSE(pool.call({ending_request()}, 64, taken));
    EXPECT_TRUE(comes_true([&] { return testing::process_ended(serving); }));
    EXPECT_TRUE(answered(pool));
    EXPECT_NE(pool.last_pid(), serving);
    EXPECT_EQ(testing::process_field(starter, 0), "T");
    ::kill(starter, SIGCONT);
}

// A program that is missing, or may not be run, is reported as such: nothing is answered.
TEST(HelperPool, AProgramThatCannotBeStartedIsReported) {
    const std::filesystem::path dir = testing::make_temp_dir("helpers");
    const std::filesystem::path not_runnable = dir / "lumora-picture-decoder";
    std::ofstream(not_runnable) << "#!/bin/sh\n";
    std::filesystem::permissions(not_runnable, std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
    for (const std::filesystem::path& program : {dir / "missing", not_runnable}) {
        SCOPED_TRACE(program);
        contained::HelperPool pool(program.string(), DECODER_LIMITS, 1, 1);
        EXPECT_FALSE(pool.start());
        EXPECT_TRUE(pool.unstartable());
        EXPECT_FALSE(pool.call({png_request()}, 64, taken));
        EXPECT_TRUE(pool.pids().empty());
    }
    contained::HelperPool good(decoder_program(), DECODER_LIMITS, 1, 1);
    EXPECT_TRUE(good.start());
    EXPECT_FALSE(good.unstartable());
}

// The one-helper form: a refusal leaves the helper serving the next request.
TEST(Helper, OneHelperServesOneRequestAfterAnother) {
    contained::Helper helper(decoder_program(), DECODER_LIMITS);
    EXPECT_FALSE(helper.call("not a request", 64).has_value());
    const int pid = helper.pid();
    EXPECT_GT(pid, 0);
    const std::optional<std::string> answer = helper.call(png_request(), 64);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->empty());
    EXPECT_EQ(helper.pid(), pid);
}

}  // namespace
}  // namespace lumora
