#include "core/byte_buffer.h"

#include <algorithm>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace lumora {
namespace {

#if defined(__linux__)
// How many of the pages of the bytes are in memory.
std::size_t resident_pages(const char* bytes, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in_memory((size + page - 1) / page);
    if (::mincore(const_cast<char*>(bytes), size, in_memory.data()) != 0) {
        ADD_FAILURE() << "mincore failed";
        return in_memory.size();
    }
    return static_cast<std::size_t>(
        std::count_if(in_memory.begin(), in_memory.end(), [](unsigned char b) { return b & 1; }));
}
#endif

std::string pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>(seed + static_cast<char>((i * 31 + i / 4093) % 61));
    }
    return s;
}

// Small to large and large to larger: the bytes held are kept whichever way a buffer grows,
// also across the size from which buffers are mapped on their own.
TEST(ByteBuffer, GrowingKeepsTheBytesAcrossTheLargeSize) {
    const std::string first = pattern(ByteBuffer::LARGE - 3, 'A');
    const std::string second = pattern(3 * ByteBuffer::LARGE + 17, 'a');
    ByteBuffer buffer(std::string_view(first).substr(0, 100), 1);
    buffer.append(std::string_view(first).substr(100));
    EXPECT_EQ(buffer.view(), first);
    buffer.append(second);
    EXPECT_EQ(buffer.size(), first.size() + second.size());
    EXPECT_EQ(buffer.view(), first + second);
    buffer.reserve(buffer.size() + 5 * ByteBuffer::LARGE);
    EXPECT_GE(buffer.capacity(), first.size() + second.size() + 5 * ByteBuffer::LARGE);
    EXPECT_EQ(buffer.view(), first + second);
}

// A large buffer freed is kept for the next one that fits: the next holds only its own bytes
// and size, and two large buffers alive at once never share their memory.
TEST(ByteBuffer, ALargeBufferTakenAgainHoldsOnlyItsOwnBytes) {
    const std::string old_bytes = pattern(2 * ByteBuffer::LARGE, 'A');
    const std::string new_bytes = pattern(2 * ByteBuffer::LARGE - 9, 'a');
    { ByteBuffer freed(old_bytes); }
    ByteBuffer again(new_bytes, 16);
    EXPECT_EQ(again.size(), new_bytes.size());
    EXPECT_GE(again.capacity(), new_bytes.size() + 16);
    EXPECT_EQ(again.view(), new_bytes);

    ByteBuffer other(old_bytes);
    EXPECT_EQ(other.view(), old_bytes);
    EXPECT_EQ(again.view(), new_bytes);
    const ByteBuffer moved = std::move(other);
    EXPECT_EQ(moved.view(), old_bytes);
    EXPECT_EQ(again.view(), new_bytes);
}

// Bytes a reader is done with go back to the system, in whole pages only; the bytes after
// them stay as they were, and a buffer on the heap keeps them all.
TEST(ByteBuffer, DiscardedBytesGoBackAndTheRestStays) {
    const std::string bytes = pattern(5 * ByteBuffer::LARGE + 123, 'A');
    ByteBuffer large(bytes);
    const std::size_t cut = 3 * ByteBuffer::LARGE + 77;
    large.discard_before(cut);
    large.discard_before(cut / 2);  // behind what is gone already: nothing more
    EXPECT_EQ(large.size(), bytes.size());
    // The page the cut falls in is kept whole.
    const std::size_t kept = cut / (2 << 20) * (2 << 20);
    EXPECT_EQ(large.view().substr(kept), std::string_view(bytes).substr(kept));
#if defined(__linux__)
    EXPECT_EQ(resident_pages(large.data(), kept), 0u);
    EXPECT_EQ(large.view().substr(0, kept), std::string(kept, '\0'));
#endif
    large.discard_before(large.capacity() + 1);  // past the end: all of it, nothing beyond
    EXPECT_EQ(large.size(), bytes.size());

    const std::string small_bytes = pattern(1000, 'a');
    ByteBuffer small(small_bytes);
    small.discard_before(600);
    EXPECT_EQ(small.view(), small_bytes);
}

TEST(ByteBuffer, EmptyBuffersHoldNothing) {
    ByteBuffer empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.view().empty());
    empty.append("");
    EXPECT_TRUE(empty.view().empty());
    empty.append("xy");
    EXPECT_EQ(empty.view(), "xy");
}

}  // namespace
}  // namespace lumora
