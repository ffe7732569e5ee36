#pragma once
// How much freed memory the process keeps for reuse instead of handing it
// back to the kernel.
//
// Object contexts free everything they loaded at once when they go. With
// the C library's default limits the top of the heap then goes back to the
// kernel every time, and the next fetch pays a page fault (and a zeroed
// page) for every 4 KB it allocates again, several times the cost of the
// fetch itself. Keeping freed memory up to a fixed bound avoids that; the
// bound does not grow with the store, so memory still follows what is
// loaded.

#include "platform_foundation_export.h"
#include <cstddef>

namespace platform {

// Keeps up to `retainedBytes` of freed heap, and serves blocks smaller than
// a quarter of it from the heap rather than from separate mappings (which
// would fault in anew on every allocation). Process-wide; the first call
// wins, later calls do nothing.
PLATFORM_FOUNDATION_EXPORT void retainFreedHeap(std::size_t retainedBytes = std::size_t(16) << 20);

} // namespace platform
