#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <thread>

namespace lumora {
namespace {

constexpr std::size_t SIZE = 64;
// More takes than one chunk of blocks holds: past them a pool has had to look further.
constexpr std::size_t PAST_A_CHUNK = (std::size_t{64} << 10) / SIZE + 1;

// A block freed by another thread goes back to the pool that made it, never to the freeing
// thread's: the maker has it again once its own list runs dry, and the other pool never hands
// it out.
TEST(BlockPool, ABlockFreedElsewhereGoesBackToItsMaker) {
    BlockPool maker(SIZE);
    BlockPool other(SIZE);
    void* const block = maker.take();
    std::thread([&] { BlockPool::give(block, other); }).join();

    std::set<void*> others;
    for (std::size_t i = 0; i < PAST_A_CHUNK; ++i) {
        others.insert(other.take());
    }
    EXPECT_FALSE(others.contains(block));

    bool again = false;
    for (std::size_t i = 0; i < PAST_A_CHUNK && !again; ++i) {
        again = maker.take() == block;
    }
    EXPECT_TRUE(again);
}

// Blocks in use are never handed out twice, each lies apart from every other, and each is
// aligned for any object.
TEST(BlockPool, BlocksInUseAreDistinctApartAndAligned) {
    BlockPool pool(SIZE);
    std::set<char*> taken;
    for (std::size_t i = 0; i < 3 * PAST_A_CHUNK; ++i) {
        taken.insert(static_cast<char*>(pool.take()));
    }
    ASSERT_EQ(taken.size(), 3 * PAST_A_CHUNK);
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(*it) % alignof(std::max_align_t), 0u);
        if (std::next(it) != taken.end()) {
            EXPECT_GE(*std::next(it) - *it, static_cast<std::ptrdiff_t>(SIZE)) << "blocks overlap";
        }
    }
}

}  // namespace
}  // namespace lumora
