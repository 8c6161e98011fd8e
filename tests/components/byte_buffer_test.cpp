#include "core/byte_buffer.h"

#include <string>

#include <gtest/gtest.h>

namespace lumora {
namespace {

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
