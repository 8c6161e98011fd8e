#pragma once

namespace lumora {

// Keeps freed blocks in the heap for reuse instead of handing them back to the system at once.
// The dictionary form of a lesson with embedded images is built and dropped after every command;
// with the default settings each build faults in tens of megabytes of fresh pages again.
void keep_freed_memory_for_reuse();

}  // namespace lumora
