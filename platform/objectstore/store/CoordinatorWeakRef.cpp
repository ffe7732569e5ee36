// The liveness handle of a store coordinator, for the contexts and queued
// saves that may outlive it.

#include "platform/objectstore/store/ObjectLiveness.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <utility>

namespace platform {

// Lets holders of a weak reference test whether a coordinator still exists and pin it while they
// use it. Calling lock() yields a Pin, empty if the coordinator is gone; a Pin releases its hold
// once, on destruction or when assigned over, and moving it hands the hold on.
bool PersistentStoreCoordinator::WeakRef::isAlive() const
{
    return m_liveness && objectIsAlive(*m_liveness);
}

PersistentStoreCoordinator::WeakRef::Pin PersistentStoreCoordinator::WeakRef::lock() const
{
    Pin pinned;
    if (!m_liveness)
        return pinned;
    const std::thread::id thread = std::this_thread::get_id();
    void* coordinator = pinObject(*m_liveness, thread);
    if (!coordinator)
        return pinned;
    // Filled in only after pinning succeeded, so release() never undoes a pin that was not taken.
    pinned.m_thread = thread;
    pinned.m_liveness = m_liveness;
    pinned.m_coordinator = static_cast<PersistentStoreCoordinator*>(coordinator);
    return pinned;
}

PersistentStoreCoordinator::WeakRef::Pin::~Pin()
{
    release();
}

PersistentStoreCoordinator::WeakRef::Pin::Pin(Pin&& other) noexcept
    : m_liveness(std::move(other.m_liveness))
    , m_coordinator(std::exchange(other.m_coordinator, nullptr))
    , m_thread(other.m_thread)
{
}

PersistentStoreCoordinator::WeakRef::Pin& PersistentStoreCoordinator::WeakRef::Pin::operator=(Pin&& other) noexcept
{
    if (this != &other) {
        release();
        m_liveness = std::move(other.m_liveness);
        m_coordinator = std::exchange(other.m_coordinator, nullptr);
        m_thread = other.m_thread;
    }
    return *this;
}

void PersistentStoreCoordinator::WeakRef::Pin::release()
{
    if (!m_liveness)
        return;
    // Uses the thread recorded at pinning, which may differ from the current one if the Pin was
    // moved across threads.
    unpinObject(*m_liveness, m_thread);
    m_liveness.reset();
    m_coordinator = nullptr;
}

} // namespace platform
