#include "core/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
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

}  // namespace lumora
