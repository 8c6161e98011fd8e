// Allocations that fail: those of the test's own thread one at a time, each in its turn, or
// every one of the threads a pool starts. Whichever fails, what was under way gives up cleanly
// and leaves nothing that spoils what comes after. The program's operator new is replaced here,
// which is why these tests have a binary of their own.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/contained_run.h"
#include "platform/picture_decoder.h"
#include "services/storage/image_decoding.h"
#include "support/bounded_child.h"
#include "support/turned_pictures.h"

namespace {

// How many of this thread's allocations are left to pass before one fails; -1: none fails.
thread_local long allocations_before_failing = -1;
thread_local bool allocation_failed = false;
// While set, every allocation of the threads not exempt fails; how many have.
std::atomic<bool> others_fail{false};
thread_local bool exempt = false;
std::atomic<int> others_failed{0};

}  // namespace

void* operator new(std::size_t size) {
    if (allocations_before_failing >= 0 && allocations_before_failing-- == 0) {
        allocation_failed = true;
        throw std::bad_alloc();
    }
    if (others_fail.load() && !exempt) {
        ++others_failed;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size > 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumora {
namespace {

// While it lives, the allocation of this thread after the first `passing` fails.
class FailingAllocation {
public:
    explicit FailingAllocation(long passing) {
        allocation_failed = false;
        allocations_before_failing = passing;
    }
    ~FailingAllocation() { allocations_before_failing = -1; }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

// Far more than any of the work below allocates: reached, the work never came to its end.
constexpr long MOST_ALLOCATIONS = 2000;

std::string decoder_program() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
            "lumora-picture-decoder")
        .string();
}

std::string sha256(std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// A request for a picture of one red.
std::string red_request(unsigned char red) {
    return picture_decoder::request_head(wxBITMAP_TYPE_PNG) +
           testing::one_colour_png(3, 2, red, 0, 0);
}

// Whether the decoder answered the request with the picture's pixels, copied out as the editor
// copies them.
bool answered_red(contained::HelperPool& pool, const std::string& request, unsigned char red) {
    std::shared_ptr<const picture_decoder::Pixels> pixels;
    return pool.call({request}, picture_decoder::most_answer_bytes(),
                     [&](std::string_view answer, std::span<const unsigned char> shared) {
                         std::optional<picture_decoder::Pixels> read =
                             picture_decoder::answer_pixels(answer, shared, MAX_IMAGE_PIXELS);
                         if (read) {
                             pixels = std::make_shared<const picture_decoder::Pixels>(
                                 std::move(*read));
                         }
                         return pixels != nullptr;
                     }) &&
           pixels->rgb[0] == red;
}

// Makes a call of red 10 on a fresh pool of one place with each of the caller's allocations
// failing in turn, until one runs without failing; after each, the pool must serve nothing and
// answer the next call with its own red. `around` sets the scene and makes the call through
// `call`; what it returns, when not empty, ends the round. Run in a child: a call or an end
// that waits for ever ends it.
std::string served_after_each_failing_allocation(
    const std::function<std::string(contained::HelperPool&, const std::function<void()>& call)>&
        around) {
    const std::string failing_request = red_request(10);
    const std::string next = red_request(20);
    std::string wrong;
    long passing = 0;
    for (; passing < MOST_ALLOCATIONS; ++passing) {
        contained::HelperPool pool(decoder_program(), PICTURE_DECODER_LIMITS, 1, 0);
        bool failed = false;
        const std::string problem = around(pool, [&] {
            try {
                const FailingAllocation failing(passing);
                static_cast<void>(answered_red(pool, failing_request, 10));
            } catch (const std::bad_alloc&) {
                // what the caller meets
            }
            failed = allocation_failed;
        });
        if (!problem.empty()) return problem;
        if (!failed) break;
        if (pool.serving_now() != 0 || !answered_red(pool, next, 20)) {
            wrong += " " + std::to_string(passing);
        }
    }
    return passing == MOST_ALLOCATIONS ? std::string("the call never ended")
                                       : "not served after allocation" + wrong;
}

// Whichever allocation of a call fails (for the helper's start, the request's pieces, the
// mapping of its memory, the caller's copy of the answer), the pool serves the next call with
// its one place, and lets its helpers go when it ends.
TEST(FailingAllocations, ACallWithoutMemoryLeavesThePoolServing) {
    const auto outcome = testing::run_bounded([] {
        return served_after_each_failing_allocation([](contained::HelperPool&, const auto& call) {
            call();
            return std::string();
        });
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "not served after allocation");
}

// A caller waiting for the one place while another thread holds it for its requests sent
// ahead: whichever of its allocations fails, even while it waits, it leaves no one counted as
// waiting, so a later caller is served at once rather than waiting behind no one.
TEST(FailingAllocations, ACallerWithoutMemoryWhileWaitingForAPlaceLeavesNoOneBehindIt) {
    const auto outcome = testing::run_bounded([] {
        const std::string chained = red_request(30);
        return served_after_each_failing_allocation([&](contained::HelperPool& pool,
                                                        const auto& call) {
            if (!answered_red(pool, chained, 30)) return std::string("no first answer");
            std::atomic<bool> holding = false;
            std::atomic<bool> asked = false;
            // Holds the place with a chain sent ahead until the other caller waits for it (its
            // requests can then no longer be sent ahead) or has given up.
            std::thread chain([&] {
                bool sent = true;
                while (sent || pool.requests_ahead() > 0) {
                    if (!pool.call({chained}, 64, [](auto, auto) { return true; }, std::nullopt,
                                   [&] {
                                       sent = !asked && pool.send_ahead({chained});
                                       if (sent) holding = true;
                                   })) {
                        break;
                    }
                }
                holding = true;
            });
            while (!holding) std::this_thread::yield();
            call();
            asked = true;
            chain.join();
            return std::string();
        });
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "not served after allocation");
}

// A spare that cannot be started for want of memory, on the pool's own thread for spares,
// costs nothing but the spare: the editor goes on (an exception leaving that thread would end
// it), the next request is answered by a helper started for it, and the pool ends. In a child,
// whose one thread is the test's until the pool starts its own.
TEST(FailingAllocations, ASpareThatCannotBeStartedCostsOnlyTheSpare) {
    const auto outcome = testing::run_bounded([] {
        const std::string request = red_request(30);
        contained::HelperPool pool(decoder_program(), PICTURE_DECODER_LIMITS, 1, 1);
        exempt = true;
        others_fail = true;
        const bool started = pool.start();
        // The bound only ends a test whose pool never tried to start its spare.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (others_failed.load() == 0 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        others_fail = false;
        std::string seen = started ? "started" : "not started";
        if (others_failed.load() == 0) seen += ", the spare was never tried";
        seen += answered_red(pool, request, 30) ? ", answered" : ", not answered";
        return seen;
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "started, answered");
}

// A request for a bitmap of one red: read by the toolkit's own code alone, which an exception
// may cross.
std::string red_bitmap_request(int width, unsigned char red) {
    wxImage image(width, 2);
    image.SetRGB(wxRect(0, 0, width, 2), red, 0, 0);
    return picture_decoder::request_head(wxBITMAP_TYPE_BMP) +
           testing::saved(image, wxBITMAP_TYPE_BMP);
}

// The decoder's memory as the editor maps it, from the descriptors its answers pass.
class EditorMapping {
public:
    EditorMapping() = default;
    ~EditorMapping() {
        if (at_) ::munmap(at_, size_);
    }
    EditorMapping(const EditorMapping&) = delete;
    EditorMapping& operator=(const EditorMapping&) = delete;

    // The first red of the answer, read as the editor reads it; -1 when it cannot be read.
    int red(const contained::Reply& reply) {
        if (reply.descriptor) map(reply.descriptor);
        const std::optional<picture_decoder::Pixels> pixels = picture_decoder::answer_pixels(
            reply.bytes, {static_cast<const unsigned char*>(at_), size_}, 1 << 20);
        return pixels ? pixels->rgb[0] : -1;
    }

private:
    void map(const contained::Descriptor& memory) {
        if (at_) ::munmap(at_, size_);
        at_ = nullptr;
        size_ = 0;
        struct stat info {};
        if (::fstat(memory.get(), &info) != 0) return;
        void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED,
                          memory.get(), 0);
        if (at == MAP_FAILED) return;
        at_ = at;
        size_ = static_cast<std::size_t>(info.st_size);
    }

    void* at_ = nullptr;
    std::size_t size_ = 0;
};

// Whichever allocation of a decoder's answer fails, the memory it made for the pixels is
// passed with the next answer sent: the editor, which has never had that memory, reads the
// next answer's pixels in it. Each in a child of this process, which has never answered: its
// decoder memory is made by the first answer.
TEST(FailingAllocations, AnAnswerGivenUpLeavesItsMemoryToBePassedWithTheNext) {
    const std::string first = red_bitmap_request(5, 40);
    const std::string next = red_bitmap_request(3, 50);
    std::string wrong;
    long passing = 0;
    for (; passing < MOST_ALLOCATIONS; ++passing) {
        const auto outcome = testing::run_bounded([&] {
            EditorMapping editor;
            std::optional<contained::Reply> reply;
            try {
                const FailingAllocation failing(passing);
                reply = picture_decoder::answer(first);
            } catch (const std::bad_alloc&) {
                // the decoder refuses the request
            }
            std::string seen = allocation_failed ? "failed" : "whole";
            if (reply) seen += ", answered " + std::to_string(editor.red(*reply));
            return seen + ", then " + std::to_string(editor.red(picture_decoder::answer(next)));
        });
        if (outcome.signal == 0 && outcome.text == "whole, answered 40, then 50") break;
        if (outcome.signal != 0 || !outcome.text.starts_with("failed") ||
            !outcome.text.ends_with(", then 50")) {
            wrong += " " + std::to_string(passing) + ": " + outcome.text + ";";
        }
    }
    EXPECT_LT(passing, MOST_ALLOCATIONS);
    EXPECT_EQ(wrong, "");
}

// Whichever allocation of sending a picture ahead fails (its copy, its place in the thread's
// queue or among the decoded pictures, its request's pieces), every picture is decoded to its
// own pixels: none is sent without being recorded, which would give its pixels to the next.
// In a child: a decode that waits for ever ends it.
TEST(FailingAllocations, APictureThatCannotBeSentAheadSpoilsNoOtherPicture) {
    const auto outcome = testing::run_bounded([] {
        std::string wrong;
        int width = 100;
        long passing = 0;
        for (; passing < MOST_ALLOCATIONS; ++passing) {
            std::vector<std::string> pictures;
            std::vector<std::string> digests;
            for (int i = 0; i < 16; ++i) {
                pictures.push_back(testing::one_colour_png(++width, 7, 10, 200, 30));
                digests.push_back(sha256(pictures.back()));
            }
            bool failed = false;
            std::size_t next = 1;
            const DecodingMeanwhile meanwhile([&] {
                if (next >= pictures.size()) return;
                bool sent = false;
                {
                    const FailingAllocation failing(passing);
                    sent = decode_ahead(pictures[next], digests[next]);
                }
                failed = failed || allocation_failed;
                if (sent || allocation_failed) ++next;
            });
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                const int expected = width - 15 + static_cast<int>(i);
                try {
                    const auto pixels = decoded_pixels(pictures[i], digests[i]);
                    if (!pixels || pixels->width != expected) {
                        wrong += " " + std::to_string(passing) + ":" + std::to_string(i);
                    }
                } catch (const std::exception&) {
                    wrong += " " + std::to_string(passing) + ":" + std::to_string(i) + " threw";
                }
            }
            finish_decoding_ahead();
            if (!failed) break;
        }
        return passing == MOST_ALLOCATIONS ? std::string("sending ahead never ended")
                                           : "wrong pixels after allocation" + wrong;
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "wrong pixels after allocation");
}

}  // namespace
}  // namespace lumora
