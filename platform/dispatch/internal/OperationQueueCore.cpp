// The operation queue's shared state: adding operations, reconsidering readiness, and launching
// them on their target queue.
#include "platform/dispatch/internal/OperationQueueCore.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace platform::detail {

namespace {

// Tracks each added operation until it finishes and hands it to a dispatch queue once it may
// start. Adding, reconsidering, finishing, raising the limit and resuming all end in pump, which
// picks launches under m_mutex and submits them after releasing it. The submitted job calls
// execute, and operationFinished later drops the entry and pumps again for the freed slot. The
// thread-local pointer records whose operation the thread is running, which lets waitUntilEmpty
// detect a wait on itself.
thread_local OperationQueueCore* t_currentQueue = nullptr;

} // namespace

OperationQueueCore::OperationQueueCore(QString name, bool isMain)
    : m_maxConcurrent(isMain ? 1 : OperationQueue::defaultMaxConcurrentOperationCount)
    , m_name(std::move(name))
    , m_isMain(isMain)
{
    // The main queue's target is fixed here, since setUnderlyingQueue refuses any change once
    // m_isMain is set.
    if (isMain)
        m_underlying = DispatchQueue::main();
}

OperationQueueCore* OperationQueueCore::current()
{
    return t_currentQueue;
}

bool OperationQueueCore::add(const std::shared_ptr<Operation>& operation)
{
    // Attaching comes first and outside the lock; a refused or null operation leaves no entry
    // behind.
    if (!operation || !operation->attachToQueue(shared_from_this()))
        return false;
    {
        std::lock_guard lock(m_mutex);
        const quint64 sequence = m_nextSequence++;
        const Entries::iterator it = m_entries.insert(m_entries.end(), Entry { operation, sequence });
        m_byOperation.emplace(operation.get(), it);
        m_candidates.emplace(sequence, it);
        // A cancel arriving between attaching and this insertion finds no entry in reconsider, so
        // the flag is checked again here.
        if (operation->isCancelled())
            m_cancelled.emplace(sequence, it);
    }
    pump();
    return true;
}

void OperationQueueCore::reconsider(const Operation* operation)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_byOperation.find(operation);
        // Unknown or already launched operations are ignored, so repeated calls cannot launch one
        // twice. Re-adding a sequence already in a set changes nothing.
        if (found == m_byOperation.end() || found->second->launched)
            return;
        const Entries::iterator it = found->second;
        m_candidates.emplace(it->sequence, it);
        if (operation->isCancelled())
            m_cancelled.emplace(it->sequence, it);
    }
    pump();
}

DispatchQueue OperationQueueCore::targetLocked(const Operation& operation) const
{
    // An underlying queue wins over any quality of service; otherwise the operation's explicit one
    // beats the queue's.
    if (m_underlying)
        return *m_underlying;
    return DispatchQueue::global(operation.explicitQualityOfService().value_or(m_qos));
}

void OperationQueueCore::launchLocked(Entry& entry, bool takesSlot, Launches& launches)
{
    // The entry itself stays in m_entries until the operation finishes, so count and
    // waitUntilEmpty still include it.
    entry.launched = true;
    m_candidates.erase(entry.sequence);
    m_cancelled.erase(entry.sequence);
    if (takesSlot) {
        entry.holdsSlot = true;
        ++m_running;
    }
    launches.emplace_back(entry.operation, targetLocked(*entry.operation));
}

void OperationQueueCore::pump()
{
    Launches launches;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspended)
            return;
        // The earliest added of the cancelled operations and, while a slot
        // is free, of the candidates goes first, so launches keep the order
        // of adding.
        for (;;) {
            // A negative limit means unlimited. With a limit of 0 no slot is ever free, so only
            // cancelled operations launch.
            const bool slotFree = m_maxConcurrent < 0 || m_running < m_maxConcurrent;
            const auto cancelled = m_cancelled.begin();
            const auto candidate = slotFree ? m_candidates.begin() : m_candidates.end();
            const bool haveCancelled = cancelled != m_cancelled.end();
            const bool haveCandidate = candidate != m_candidates.end();
            if (!haveCancelled && !haveCandidate)
                break;
            // With limit 2, one running, candidates 3 and 5, and 5 cancelled, 3 is looked at first
            // and, if ready, takes the last slot; 5 then launches without one.
            if (haveCancelled && (!haveCandidate || cancelled->first < candidate->first)) {
                // Cancelled operations only finish, so they take no slot.
                launchLocked(*cancelled->second, false, launches);
                continue;
            }
            Entry& entry = *candidate->second;
            const Operation& operation = *entry.operation;
            // A cancelled operation can sit in both sets under the same sequence; that tie fails
            // the strict comparison above and is handled here, again without a slot.
            if (operation.isCancelled()) {
                launchLocked(entry, false, launches);
            } else if (operation.isReady()) {
                launchLocked(entry, true, launches);
            } else {
                // Waits for reconsider: a dependency finishing, or removed,
                // or a cancel calls it.
                m_candidates.erase(candidate);
            }
        }
    }
    if (launches.empty())
        return;
    // Each job holds the core, keeping it alive until the operation has been started.
    auto self = shared_from_this();
    for (auto& [operation, queue] : launches)
        queue.async([self, operation = std::move(operation)] { self->execute(operation); });
}

void OperationQueueCore::execute(const std::shared_ptr<Operation>& operation)
{
    // The previous value is restored afterwards, so an operation run inside another queue's
    // operation does not lose the outer one.
    OperationQueueCore* const previous = std::exchange(t_currentQueue, this);
    // Numbering starts at 1, is set before start runs, and also counts cancelled operations, since
    // they pass through here too.
    operation->m_queueStartNumber.store(
        m_startedCount.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release);
    operation->start();
    t_currentQueue = previous;
}

void OperationQueueCore::operationFinished(const Operation* operation)
{
    std::shared_ptr<Operation> released;
    bool empty = false;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_byOperation.find(operation); found != m_byOperation.end()) {
            const Entries::iterator it = found->second;
            // Only entries that took a slot give one back; cancelled or directly started
            // operations never raised m_running.
            if (it->holdsSlot)
                --m_running;
            // Started directly rather than by the queue, it may still wait.
            m_candidates.erase(it->sequence);
            m_cancelled.erase(it->sequence);
            released = std::move(it->operation);
            m_byOperation.erase(found);
            m_entries.erase(it);
        }
        empty = m_entries.empty();
    }
    if (empty)
        m_emptied.notify_all();
    pump();
    // `released` dies here, outside the lock.
}

void OperationQueueCore::cancelAll()
{
    // Works on a snapshot because cancelling can lead back into reconsider, which locks m_mutex
    // itself.
    for (const std::shared_ptr<Operation>& operation : operations())
        operation->cancel();
}

void OperationQueueCore::ownerDestroyed()
{
    facade = nullptr;
    std::vector<std::shared_ptr<Operation>> waiting;
    {
        std::lock_guard lock(m_mutex);
        // A queue that is not suspended needs no help: its jobs and operations keep the core
        // going.
        if (!m_suspended)
            return;
        for (const Entry& entry : m_entries) {
            if (!entry.launched)
                waiting.push_back(entry.operation);
        }
    }
    // Cancelled while still suspended, so none of them can start meanwhile.
    for (const auto& operation : waiting)
        operation->cancel();
    // Resuming pumps, and the cancelled operations launch whatever the concurrency limit is.
    setSuspended(false);
}

void OperationQueueCore::waitUntilEmpty()
{
    // The waiting operation is itself in m_entries until it finishes, so the queue could never
    // become empty.
    if (t_currentQueue == this) {
        qFatal("OperationQueue \"%s\": waitUntilAllOperationsAreFinished from one of its own operations would "
               "deadlock",
            qUtf8Printable(name()));
        std::abort();
    }
    if (m_isMain && isMainThread()) {
        qFatal("OperationQueue \"%s\": waitUntilAllOperationsAreFinished on the main thread would deadlock",
            qUtf8Printable(name()));
        std::abort();
    }
    std::unique_lock lock(m_mutex);
    // An empty queue returns before the pool is told of a blocked worker, avoiding a needless
    // replacement.
    if (m_entries.empty())
        return;
    // The lock is let go while BlockingScope takes the pool's lock and perhaps starts a thread.
    // The queue may empty in between, which the wait's predicate catches.
    lock.unlock();
    WorkerPool::BlockingScope blocking;
    lock.lock();
    m_emptied.wait(lock, [this] { return m_entries.empty(); });
}

int OperationQueueCore::count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

std::vector<std::shared_ptr<Operation>> OperationQueueCore::operations() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Operation>> result;
    result.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        result.push_back(entry.operation);
    return result;
}

QString OperationQueueCore::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void OperationQueueCore::setName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

int OperationQueueCore::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void OperationQueueCore::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // Lowering the limit stops nothing already running: with 4 running and a new limit of 2,
        // the next slot opens when m_running drops to 1.
        m_maxConcurrent = count < 0 ? OperationQueue::defaultMaxConcurrentOperationCount : count;
    }
    pump();
}

bool OperationQueueCore::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueueCore::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        // Suspending only holds back further launches; operations already handed to their target
        // queue still run.
        m_suspended = suspended;
    }
    if (!suspended)
        pump();
}

QualityOfService OperationQueueCore::qualityOfService() const
{
    std::lock_guard lock(m_mutex);
    return m_qos;
}

void OperationQueueCore::setQualityOfService(QualityOfService qos)
{
    std::lock_guard lock(m_mutex);
    // Applies to later launches only, as the target is chosen at launch.
    m_qos = qos;
}

std::optional<DispatchQueue> OperationQueueCore::underlyingQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_underlying;
}

bool OperationQueueCore::setUnderlyingQueue(std::optional<DispatchQueue> queue)
{
    std::lock_guard lock(m_mutex);
    // Refused while any operation is unfinished, even a launched one, so operations present
    // together share the same underlying queue setting.
    if (m_isMain || !m_entries.empty())
        return false;
    m_underlying = std::move(queue);
    return true;
}

} // namespace platform::detail
