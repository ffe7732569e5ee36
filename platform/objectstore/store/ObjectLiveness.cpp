// The liveness record of a store object: cleared as its destruction begins,
// with a count of the pins that hold that destruction back.

#include "platform/objectstore/store/ObjectLiveness.h"

namespace platform {

void endObjectLiveness(ObjectLiveness& liveness)
{
    std::unique_lock lock(liveness.mutex);
    liveness.object.store(nullptr, std::memory_order_release);
    const std::thread::id self = std::this_thread::get_id();
    liveness.released.wait(lock, [&] {
        const auto own = liveness.pinsByThread.find(self);
        return liveness.pins == (own == liveness.pinsByThread.end() ? 0 : own->second);
    });
}

bool objectIsAlive(ObjectLiveness& liveness)
{
    return liveness.object.load(std::memory_order_acquire) != nullptr;
}

void* pinObject(ObjectLiveness& liveness, std::thread::id thread)
{
    std::lock_guard lock(liveness.mutex);
    void* object = liveness.object.load(std::memory_order_relaxed);
    if (!object)
        return nullptr;
    ++liveness.pins;
    ++liveness.pinsByThread[thread];
    return object;
}

void unpinObject(ObjectLiveness& liveness, std::thread::id thread)
{
    {
        std::lock_guard lock(liveness.mutex);
        --liveness.pins;
        if (--liveness.pinsByThread[thread] == 0)
            liveness.pinsByThread.erase(thread);
    }
    liveness.released.notify_all();
}

} // namespace platform
