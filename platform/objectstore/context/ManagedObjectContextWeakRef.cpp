// The liveness handle of a context: a shared record the context clears when
// its destruction begins, with a count of the Locks that pin it.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ContextLiveness.h"

#include <thread>

namespace platform {

// Ties weak references to a context through a shared ContextLiveness record, which holds the
// context's address. A WeakRef reaches the context by pinning that record in lock(). The resulting
// Lock carries the record, the context and the pinning thread until release() unpins it. A missing
// record or a refused pin gives an empty Lock, so callers test the Lock before use.
std::shared_ptr<ContextLiveness> makeContextLiveness(ManagedObjectContext* context)
{
    auto liveness = std::make_shared<ContextLiveness>();
    liveness->object = context;
    return liveness;
}

bool ManagedObjectContext::WeakRef::isAlive() const
{
    return m_liveness && objectIsAlive(*m_liveness);
}

ManagedObjectContext::WeakRef::Lock ManagedObjectContext::WeakRef::lock() const
{
    Lock pinned;
    if (!m_liveness)
        return pinned;
    const std::thread::id thread = std::this_thread::get_id();
    void* context = pinObject(*m_liveness, thread);
    if (!context)
        return pinned;
    // The thread is kept because release() must unpin under the id that pinned, even when the Lock
    // was moved to another thread.
    pinned.m_thread = thread;
    pinned.m_liveness = m_liveness;
    pinned.m_context = static_cast<ManagedObjectContext*>(context);
    return pinned;
}

ManagedObjectContext::WeakRef::Lock::~Lock()
{
    release();
}

// Moving leaves the source without a record, so its destructor unpins nothing and the pin is
// dropped once.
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
    unpinObject(*m_liveness, m_thread);
    m_liveness.reset();
    m_context = nullptr;
}

} // namespace platform
