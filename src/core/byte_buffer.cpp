#include "core/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace lumora {

ByteBuffer::ByteBuffer(std::string_view bytes, std::size_t spare) {
    reserve(bytes.size() + spare);
    append(bytes);
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) {
        std::memcpy(grown.get(), bytes_.get(), size_);
    }
    bytes_ = std::move(grown);
    capacity_ = capacity;
}

void ByteBuffer::append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) {
        reserve(std::max(size_ + bytes.size(), capacity_ * 2));
    }
    if (!bytes.empty()) {
        std::memcpy(end(), bytes.data(), bytes.size());
    }
    size_ += bytes.size();
}

}  // namespace lumora
