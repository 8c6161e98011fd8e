#include "core/byte_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora {

namespace {

#if defined(__linux__)

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

// The last large mapping freed, kept for the next buffer that fits in it.
struct SpareMapping {
    std::mutex lock;
    char* bytes = nullptr;
    std::size_t size = 0;
};

SpareMapping& spare_mapping() {
    static SpareMapping* spare = new SpareMapping;  // never destroyed: buffers outlive statics
    return *spare;
}

// A private anonymous mapping of at least size bytes (a whole number of huge pages), aligned
// to a huge page so that every part of it can be one; nullptr when the system refuses.
char* map_large(std::size_t& size) {
    size = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    {
        SpareMapping& spare = spare_mapping();
        std::lock_guard guard(spare.lock);
        // Reused only when it is not far larger than needed, so a small file does not hold a
        // huge buffer for as long as it is open.
        if (spare.bytes && spare.size >= size && spare.size <= 2 * size) {
            size = spare.size;
            return std::exchange(spare.bytes, nullptr);
        }
    }
    const std::size_t padded = size + HUGE_PAGE;
    void* p = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return nullptr;
    }
    auto* start = static_cast<char*>(p);
    auto* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    if (aligned > start) {
        ::munmap(start, static_cast<std::size_t>(aligned - start));
    }
    if (char* tail = aligned + size; tail < start + padded) {
        ::munmap(tail, static_cast<std::size_t>(start + padded - tail));
    }
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, size, MADV_HUGEPAGE);  // a hint: refused where huge pages are off
#endif
    return aligned;
}

void unmap_large(char* p, std::size_t size) {
    SpareMapping& spare = spare_mapping();
    std::unique_lock guard(spare.lock);
    if (size >= spare.size) {
#ifdef MADV_FREE
        // Kept until the system needs the memory more; written again, it is ours as before.
        ::madvise(p, size, MADV_FREE);
#endif
        std::swap(p, spare.bytes);
        std::swap(size, spare.size);
    }
    guard.unlock();
    if (p) {
        ::munmap(p, size);
    }
}

#endif

}  // namespace

void detail::ReleaseBytes::operator()(char* p) const {
#if defined(__linux__)
    if (mapped > 0) {
        unmap_large(p, mapped);
        return;
    }
#endif
    delete[] p;
}

ByteBuffer::ByteBuffer(std::string_view bytes, std::size_t spare) {
    reserve(bytes.size() + spare);
    append(bytes);
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    std::unique_ptr<char[], Release> grown;
#if defined(__linux__)
    if (capacity >= LARGE) {
        std::size_t mapped = capacity;
        if (char* p = map_large(mapped)) {
            grown = std::unique_ptr<char[], Release>(p, Release{mapped});
            capacity = mapped;
        }
    }
#endif
    if (!grown) {
        grown = std::unique_ptr<char[], Release>(new char[capacity], Release{});
    }
    if (size_ > 0) {
        std::memcpy(grown.get(), bytes_.get(), size_);
    }
    bytes_ = std::move(grown);
    capacity_ = capacity;
    discarded_ = 0;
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

void ByteBuffer::discard_before(std::size_t offset) {
#if defined(__linux__)
    // A mapping starts on a huge page; only whole ones are given back, so none is split.
    const std::size_t end = std::min(offset, capacity_) / HUGE_PAGE * HUGE_PAGE;
    if (bytes_.get_deleter().mapped == 0 || end <= discarded_) {
        return;
    }
    ::madvise(bytes_.get() + discarded_, end - discarded_, MADV_DONTNEED);
    discarded_ = end;
#else
    (void)offset;
#endif
}

}  // namespace lumora
