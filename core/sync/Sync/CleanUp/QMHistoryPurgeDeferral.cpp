// The history purge's wait for the program's word (QMHistoryPurgeDeferral.h).
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"

#include <mutex>
#include <vector>

namespace {

// The purge is held back only while deferred is true and released is false.
// QMSetHistoryPurgeDeferred, QMReleaseHistoryPurge and QMBeginHistoryPurgeWhenReleased read or
// change these fields under the mutex, from whichever thread calls them.
struct Deferral {
    std::mutex mutex;
    bool deferred = false;
    bool released = false;
    std::vector<std::function<void()>> waiting;
};

// Never destroyed: a purge may be asked for while statics go.
Deferral& deferral()
{
    static auto* shared = new Deferral;
    return *shared;
}

} // namespace

void QMSetHistoryPurgeDeferred(bool deferred)
{
    std::lock_guard lock(deferral().mutex);
    deferral().deferred = deferred;
    deferral().released = false;
}

void QMReleaseHistoryPurge()
{
    // The callbacks are moved out under the lock and run after it is let go, in the order they
    // came. A callback may therefore ask for another purge without locking the same mutex twice.
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(deferral().mutex);
        deferral().released = true;
        waiting.swap(deferral().waiting);
    }
    for (const std::function<void()>& begin : waiting)
        begin();
}

void QMBeginHistoryPurgeWhenReleased(std::function<void()> begin)
{
    {
        std::lock_guard lock(deferral().mutex);
        if (deferral().deferred && !deferral().released) {
            deferral().waiting.push_back(std::move(begin));
            return;
        }
    }
    begin();
}
