#pragma once
// How much freed memory the process keeps for reuse instead of handing it
// back to the kernel, and handing it back after work that freed much.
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

// Hands the free pages of every thread's heap back to the kernel. glibc
// gives back only a heap's top, and a few blocks still in use above what a
// large import or read freed keep all of it resident until the process
// ends. Costs a pass over the heaps' free lists: for the end of large work,
// not for every save.
PLATFORM_FOUNDATION_EXPORT void returnFreedHeap();

// Returns the freed heap when it goes: declared before what a piece of work
// frees (or as a class's first member), it runs after that is gone.
class PLATFORM_FOUNDATION_EXPORT FreedHeapReturned {
public:
    FreedHeapReturned() = default;
    FreedHeapReturned(const FreedHeapReturned&) = delete;
    FreedHeapReturned& operator=(const FreedHeapReturned&) = delete;
    ~FreedHeapReturned() { returnFreedHeap(); }
};

} // namespace platform
