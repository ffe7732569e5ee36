// Parts of a range taken in turn by the calling thread and global-queue helpers.
#include "platform/dispatch/ConcurrentParts.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Cuts a range into parts and lets the calling thread and queued helpers claim them from one
// atomic counter until none is left. The caller works too, so the range gets done even if no
// helper starts in time; it then waits for parts that helpers are still running. A single part or
// a single thread is served by a plain loop without shared state.
size_t performInParts(
    size_t count, size_t partSize, unsigned threads, const std::function<void(size_t begin, size_t end)>& work)
{
    if (count == 0)
        return 0;
    partSize = std::max<size_t>(1, partSize);
    // Rounds up: 10 items in parts of 4 give 13 / 4 = 3 parts, the last holding 2.
    const size_t parts = (count + partSize - 1) / partSize;
    // hardware_concurrency() may return 0, hence the floor of 1.
    const unsigned cores = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    if (parts == 1 || cores < 2) {
        for (size_t begin = 0; begin < count; begin += partSize)
            work(begin, std::min(count, begin + partSize));
        return parts;
    }
    // Helpers hold this state, not the caller's frame: one started after the
    // caller returned touches nothing else.
    struct Shared {
        std::function<void(size_t, size_t)> work;
        size_t count = 0;
        size_t parts = 0;
        size_t partSize = 0;
        std::atomic<size_t> nextPart { 0 };
        std::mutex mutex;
        std::condition_variable allDone;
        size_t doneParts = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->count = count;
    shared->parts = parts;
    shared->partSize = partSize;
    const auto takeParts = [](Shared& state) {
        for (size_t part = state.nextPart++; part < state.parts; part = state.nextPart++) {
            const size_t begin = part * state.partSize;
            state.work(begin, std::min(state.count, begin + state.partSize));
            std::lock_guard lock(state.mutex);
            // Counted under the mutex, so the last part cannot finish unnoticed between the
            // caller's check and its sleep.
            if (++state.doneParts == state.parts)
                state.allDone.notify_all();
        }
    };
    // Starts at 1 because the caller is one of the threads: 3 parts on 8 cores queue 2 helpers.
    for (size_t helper = 1; helper < std::min<size_t>(parts, cores); ++helper)
        DispatchQueue::global().async([shared, takeParts] { takeParts(*shared); });
    takeParts(*shared);
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->doneParts == shared->parts; });
    return parts;
}

} // namespace platform
