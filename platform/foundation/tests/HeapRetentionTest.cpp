// Handing freed heap back: a thread's heap that large work filled and freed,
// with a few blocks still in use spread through it, shrinks to what is used.
#include "platform/foundation/Process/HeapRetention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Whether a sanitizer's runtime serves malloc. The tests are compiled
// without instrumentation and linked with the runtime, so a compile-time
// check would not tell.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

bool sanitizerHeap()
{
    return &__asan_init != nullptr || &__tsan_init != nullptr;
}

// The process's resident bytes, as the kernel counts them.
long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

TEST(HeapRetention, freed_pages_of_a_worker_threads_heap_go_back_though_blocks_above_them_stay)
{
    if (sanitizerHeap())
        GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
    constexpr std::size_t kBlock = 96;
    constexpr std::size_t kBytes = std::size_t(96) << 20;
    std::vector<void*> kept;
    // Filled and mostly freed on a thread of its own, as an import's queue
    // does: glibc gives that thread a heap apart from the main one. One
    // block in 512 stays, so no free stretch reaches the heap's top.
    std::thread worker([&] {
        std::vector<void*> blocks(kBytes / kBlock);
        for (void*& block : blocks) {
            block = std::malloc(kBlock);
            std::memset(block, 1, kBlock);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i % 512 == 0)
                kept.push_back(blocks[i]);
            else
                std::free(blocks[i]);
        }
    });
    worker.join();
    const long long freedButResident = residentBytes();

    platform::returnFreedHeap();

    const long long after = residentBytes();
    // About 90 MB were freed; at least half of them must leave.
    EXPECT_GT(freedButResident - after, 45LL << 20) << "resident " << freedButResident << " -> " << after;
    for (void* block : kept)
        std::free(block);
}
