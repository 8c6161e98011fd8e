#include "core/memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the largest the allocator allows) come from the heap, and up to
    // 256 MB of free heap is kept before it is trimmed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void prepare_heap_for(std::size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
    // Blocks of the heap (below the threshold above) taken and given back at once: once free
    // they stay in the heap, and the allocations that follow are carved out of them, in memory
    // already marked for huge pages. Touching is left to those allocations.
    constexpr std::size_t PIECE = std::size_t{8} << 20;
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    constexpr std::size_t MOST_PIECES = 64;
    void* pieces[MOST_PIECES];
    std::size_t count = 0;
    for (std::size_t got = 0; got < bytes && count < MOST_PIECES; got += PIECE) {
        void* p = std::malloc(PIECE);
        if (p == nullptr) {
            break;
        }
        pieces[count++] = p;
    }
    const auto advise = [](std::uintptr_t from, std::uintptr_t to) {
        from = (from + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        to = to / HUGE_PAGE * HUGE_PAGE;
        if (from < to) {
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        }
    };
    // Pieces that lie one after the other are advised as one run, so no huge page is lost
    // where two meet.
    std::size_t run = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        const auto end = reinterpret_cast<std::uintptr_t>(pieces[i - 1]) + PIECE;
        const bool next_follows =
            i < count && reinterpret_cast<std::uintptr_t>(pieces[i]) >= end &&
            reinterpret_cast<std::uintptr_t>(pieces[i]) - end <= 64;
        if (!next_follows) {
            advise(reinterpret_cast<std::uintptr_t>(pieces[run]), end);
            run = i;
        }
    }
    for (std::size_t i = count; i > 0; --i) {
        std::free(pieces[i - 1]);
    }
#else
    (void)bytes;
#endif
}

}  // namespace lumora
