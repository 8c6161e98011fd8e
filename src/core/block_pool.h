#pragma once
// An allocator for objects of one size made and dropped by the ten thousand together.
//
// Freed blocks are kept on a list of the thread that made them, for its next ones, instead of
// going back to the general heap, whose merging of small freed blocks costs more than such
// objects themselves. A block freed on another thread goes back to its maker through a second
// list, which the maker takes whole once its own runs dry. The blocks stay with the program, at
// most as many as the largest set held at once, and so do the pools.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace lumora {

class BlockPool {
public:
    explicit BlockPool(std::size_t size) : size_(std::max(size, sizeof(Free))) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* take() {
        if (free_ == nullptr) {
            free_ = returned_.exchange(nullptr, std::memory_order_acquire);
            if (free_ == nullptr) {
                grow();
            }
        }
        Free* block = free_;
        free_ = block->next;
        return block;
    }
    // Gives a block back to the pool that made it; here is the calling thread's own.
    static void give(void* block, BlockPool& here) {
        auto* freed = static_cast<Free*>(block);
        BlockPool* maker = reinterpret_cast<const Chunk*>(
                               reinterpret_cast<std::uintptr_t>(block) & ~(CHUNK - 1))
                               ->maker;
        if (maker == &here) {
            freed->next = here.free_;
            here.free_ = freed;
            return;
        }
        // Only pushed onto by others and taken whole by its maker, so no block is seen twice.
        freed->next = maker->returned_.load(std::memory_order_relaxed);
        while (!maker->returned_.compare_exchange_weak(freed->next, freed, std::memory_order_release,
                                                       std::memory_order_relaxed)) {
        }
    }

private:
    struct Free {
        Free* next;
    };
    // A chunk of blocks begins with its maker, found from any block by the chunk's alignment.
    struct Chunk {
        BlockPool* maker;
    };
    static constexpr std::size_t CHUNK = std::size_t{64} << 10;

    void grow() {
        auto* chunk = static_cast<unsigned char*>(::operator new(CHUNK, std::align_val_t{CHUNK}));
        ::new (chunk) Chunk{this};
        constexpr std::size_t ALIGN = alignof(std::max_align_t);
        const std::size_t first = (sizeof(Chunk) + ALIGN - 1) / ALIGN * ALIGN;
        for (std::size_t at = first + (CHUNK - first) / size_ * size_; at > first;) {
            at -= size_;
            auto* block = reinterpret_cast<Free*>(chunk + at);
            block->next = free_;
            free_ = block;
        }
    }

    std::size_t size_;
    Free* free_ = nullptr;
    std::atomic<Free*> returned_{nullptr};
};

// Single objects of T come from the calling thread's pool of T's size; arrays from the heap.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) {}

    static BlockPool& pool() {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        // Never freed: a block may come back to it after its thread has ended.
        thread_local BlockPool* const blocks =
            new BlockPool((sizeof(T) + alignof(std::max_align_t) - 1) /
                          alignof(std::max_align_t) * alignof(std::max_align_t));
        return *blocks;
    }
    T* allocate(std::size_t n) {
        return n == 1 ? static_cast<T*>(pool().take())
                      : static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1) {
            BlockPool::give(p, pool());
        } else {
            ::operator delete(p);
        }
    }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace lumora
