// Keeping freed memory up to a fixed bound instead of handing the heap's top back to the kernel, and handing
// every heap's free pages back after large work.
#include "platform/foundation/Process/HeapRetention.h"

#include <malloc.h>

#include <mutex>

namespace platform {

void retainFreedHeap(std::size_t retainedBytes)
{
    static std::once_flag once;
    std::call_once(once, [retainedBytes] {
#if defined(__GLIBC__)
        // Setting either limit turns off the library's own adjustment of
        // both, so both are set, in the ratio it keeps itself.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(retainedBytes / 4));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(retainedBytes));
#else
        (void)retainedBytes;
#endif
    });
}

void returnFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
