#include "platform/dispatch/internal/OperationQueueCore.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace platform::detail {

namespace {

    thread_local OperationQueueCore* t_currentQueue = nullptr;

} // namespace

OperationQueueCore::OperationQueueCore(QString name, bool isMain)
    : m_maxConcurrent(isMain ? 1 : OperationQueue::defaultMaxConcurrentOperationCount)
    , m_name(std::move(name))
    , m_isMain(isMain)
{
    if (isMain)
        m_underlying = DispatchQueue::main();
}

OperationQueueCore* OperationQueueCore::current() { return t_currentQueue; }

bool OperationQueueCore::add(const std::shared_ptr<Operation>& operation)
{
    if (!operation || !operation->attachToQueue(shared_from_this()))
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({ operation });
    }
    pump();
    return true;
}

DispatchQueue OperationQueueCore::targetLocked(const Operation& operation) const
{
    if (m_underlying)
        return *m_underlying;
    return DispatchQueue::global(operation.explicitQualityOfService().value_or(m_qos));
}

void OperationQueueCore::pump()
{
    std::vector<std::pair<std::shared_ptr<Operation>, DispatchQueue>> launches;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspended)
            return;
        for (Entry& entry : m_entries) {
            if (entry.launched)
                continue;
            const Operation& operation = *entry.operation;
            // Cancelled operations only finish, so they take no slot.
            if (operation.isCancelled()) {
                entry.launched = true;
                launches.emplace_back(entry.operation, targetLocked(operation));
                continue;
            }
            if (m_maxConcurrent >= 0 && m_running >= m_maxConcurrent)
                continue;
            if (!operation.isReady())
                continue;
            entry.launched = true;
            entry.holdsSlot = true;
            ++m_running;
            launches.emplace_back(entry.operation, targetLocked(operation));
        }
    }
    if (launches.empty())
        return;
    auto self = shared_from_this();
    for (auto& [operation, queue] : launches)
        queue.async([self, operation = std::move(operation)] { self->execute(operation); });
}

void OperationQueueCore::execute(const std::shared_ptr<Operation>& operation)
{
    OperationQueueCore* const previous = std::exchange(t_currentQueue, this);
    operation->start();
    t_currentQueue = previous;
}

void OperationQueueCore::operationFinished(const Operation* operation)
{
    std::shared_ptr<Operation> released;
    bool empty = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->operation.get() != operation)
                continue;
            if (it->holdsSlot)
                --m_running;
            released = std::move(it->operation);
            m_entries.erase(it);
            break;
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
    for (const std::shared_ptr<Operation>& operation : operations())
        operation->cancel();
}

void OperationQueueCore::ownerDestroyed()
{
    facade = nullptr;
    std::vector<std::shared_ptr<Operation>> waiting;
    {
        std::lock_guard lock(m_mutex);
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
    setSuspended(false);
}

void OperationQueueCore::waitUntilEmpty()
{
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
    if (m_entries.empty())
        return;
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
    if (m_isMain || !m_entries.empty())
        return false;
    m_underlying = std::move(queue);
    return true;
}

} // namespace platform::detail
