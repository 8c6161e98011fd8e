#pragma once
#include <cstddef>

namespace lumora {

// Keeps freed blocks in the heap for reuse instead of handing them back to the system at once.
// The dictionary form of a lesson with embedded images is built and dropped after every command;
// with the default settings each build faults in tens of megabytes of fresh pages again.
void keep_freed_memory_for_reuse();

// Readies about bytes of the heap for what is allocated next, asking for huge pages for it
// where the system has them: reading a lesson file of tens of megabytes allocates about its
// size in texts, and taking that memory 4 KB at a time costs a page fault each. A hint only:
// it helps where freed memory is kept (see above) and the system has huge pages.
void prepare_heap_for(std::size_t bytes);

}  // namespace lumora
