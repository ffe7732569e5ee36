// The liveness handle of a context: a shared record the context clears when
// its destruction begins, with a count of the Locks that pin it.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <condition_variable>
#include <mutex>

namespace platform {

struct ContextLiveness {
    std::mutex mutex;
    std::condition_variable released;
    ManagedObjectContext* context = nullptr;
    int pins = 0;
};

std::shared_ptr<ContextLiveness> makeContextLiveness(ManagedObjectContext* context)
{
    auto liveness = std::make_shared<ContextLiveness>();
    liveness->context = context;
    return liveness;
}

// Called first thing by the context's destructor: new locks fail at once and
// the destructor waits for the pins already handed out.
void endContextLiveness(ContextLiveness& liveness)
{
    std::unique_lock lock(liveness.mutex);
    liveness.context = nullptr;
    liveness.released.wait(lock, [&] { return liveness.pins == 0; });
}

bool ManagedObjectContext::WeakRef::isAlive() const
{
    if (!m_liveness)
        return false;
    std::lock_guard lock(m_liveness->mutex);
    return m_liveness->context != nullptr;
}

ManagedObjectContext::WeakRef::Lock ManagedObjectContext::WeakRef::lock() const
{
    Lock pinned;
    if (!m_liveness)
        return pinned;
    std::lock_guard lock(m_liveness->mutex);
    if (!m_liveness->context)
        return pinned;
    ++m_liveness->pins;
    pinned.m_liveness = m_liveness;
    pinned.m_context = m_liveness->context;
    return pinned;
}

ManagedObjectContext::WeakRef::Lock::~Lock()
{
    release();
}

ManagedObjectContext::WeakRef::Lock::Lock(Lock&& other) noexcept
    : m_liveness(std::move(other.m_liveness)), m_context(std::exchange(other.m_context, nullptr))
{
}

ManagedObjectContext::WeakRef::Lock& ManagedObjectContext::WeakRef::Lock::operator=(Lock&& other) noexcept
{
    if (this != &other) {
        release();
        m_liveness = std::move(other.m_liveness);
        m_context = std::exchange(other.m_context, nullptr);
    }
    return *this;
}

void ManagedObjectContext::WeakRef::Lock::release()
{
    if (!m_liveness)
        return;
    {
        std::lock_guard lock(m_liveness->mutex);
        --m_liveness->pins;
    }
    m_liveness->released.notify_all();
    m_liveness.reset();
    m_context = nullptr;
}

} // namespace platform
