// The liveness handle of a context: a shared record the context clears when
// its destruction begins, with a count of the Locks that pin it.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ContextLiveness.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

struct ContextLiveness {
    std::mutex mutex;
    std::condition_variable released;
    ManagedObjectContext* context = nullptr;
    int pins = 0;
    // Pins by thread, so a destruction started inside a pinned block (by
    // the block's own thread) does not wait for itself.
    std::unordered_map<std::thread::id, int> pinsByThread;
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
    const std::thread::id self = std::this_thread::get_id();
    liveness.released.wait(lock, [&] {
        const auto own = liveness.pinsByThread.find(self);
        return liveness.pins == (own == liveness.pinsByThread.end() ? 0 : own->second);
    });
}

bool contextIsAlive(ContextLiveness& liveness)
{
    std::lock_guard lock(liveness.mutex);
    return liveness.context != nullptr;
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
    pinned.m_thread = std::this_thread::get_id();
    ++m_liveness->pinsByThread[pinned.m_thread];
    pinned.m_liveness = m_liveness;
    pinned.m_context = m_liveness->context;
    return pinned;
}

ManagedObjectContext::WeakRef::Lock::~Lock()
{
    release();
}

ManagedObjectContext::WeakRef::Lock::Lock(Lock&& other) noexcept
    : m_liveness(std::move(other.m_liveness))
    , m_context(std::exchange(other.m_context, nullptr))
    , m_thread(other.m_thread)
{
}

ManagedObjectContext::WeakRef::Lock& ManagedObjectContext::WeakRef::Lock::operator=(Lock&& other) noexcept
{
    if (this != &other) {
        release();
        m_liveness = std::move(other.m_liveness);
        m_context = std::exchange(other.m_context, nullptr);
        m_thread = other.m_thread;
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
        if (--m_liveness->pinsByThread[m_thread] == 0)
            m_liveness->pinsByThread.erase(m_thread);
    }
    m_liveness->released.notify_all();
    m_liveness.reset();
    m_context = nullptr;
}

} // namespace platform
