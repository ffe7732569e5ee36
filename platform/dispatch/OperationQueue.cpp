// The operation queue: its name, concurrency limit, suspension, and adding operations to its shared
// core.
#include "platform/dispatch/OperationQueue.h"

#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/OperationQueueCore.h"

#include <QtGlobal>

#include <atomic>

namespace platform {

namespace {

// Passes almost every call on to a shared core object that holds the queue's state. The
// constructors give the core a plain pointer back to this object, which current() reads to get
// from a running operation to its queue, and the destructor tells the core that its owner is
// going. The core has shared ownership because executors keep it too, so it can outlive this
// object. Requests the core refuses are turned into warnings here.
QString generatedName()
{
    static std::atomic<int> counter { 0 };
    // The atomic pre-increment gives each caller its own number even when threads race, so the
    // first unnamed queue is "OperationQueue 1".
    return QStringLiteral("OperationQueue %1").arg(++counter);
}

} // namespace

OperationQueue::OperationQueue()
    : OperationQueue(generatedName())
{
}

OperationQueue::OperationQueue(const QString& name)
    : m_core(std::make_shared<detail::OperationQueueCore>(name, false))
{
    // Set before the constructor returns, so no operation added through this object can run while
    // current() would still find an empty pointer.
    m_core->facade = this;
}

OperationQueue::OperationQueue(MainTag)
    : m_core(std::make_shared<detail::OperationQueueCore>(QStringLiteral("Main Queue"), true))
{
    m_core->facade = this;
}

OperationQueue::~OperationQueue()
{
    m_core->ownerDestroyed();
}

OperationQueue& OperationQueue::main()
{
    // Never destroyed: operations may still be added during exit.
    static OperationQueue* const queue = new OperationQueue(MainTag {});
    return *queue;
}

OperationQueue* OperationQueue::current()
{
    // The core is asked before the thread: an operation running on the main thread gets the queue
    // it belongs to, and main() is only the fallback outside operations.
    if (detail::OperationQueueCore* core = detail::OperationQueueCore::current())
        return core->facade.load();
    if (detail::isMainThread())
        return &main();
    return nullptr;
}

QString OperationQueue::name() const
{
    return m_core->name();
}

void OperationQueue::setName(const QString& name)
{
    m_core->setName(name);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    return m_core->maxConcurrentOperationCount();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    m_core->setMaxConcurrentOperationCount(count);
}

QualityOfService OperationQueue::qualityOfService() const
{
    return m_core->qualityOfService();
}

void OperationQueue::setQualityOfService(QualityOfService qos)
{
    m_core->setQualityOfService(qos);
}

std::optional<DispatchQueue> OperationQueue::underlyingQueue() const
{
    return m_core->underlyingQueue();
}

void OperationQueue::setUnderlyingQueue(std::optional<DispatchQueue> queue)
{
    if (!m_core->setUnderlyingQueue(std::move(queue)))
        qWarning("OperationQueue \"%s\": the underlying queue can only change while the queue is empty",
            qUtf8Printable(name()));
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    // The warning text copes with a null operation by printing an empty name.
    if (!m_core->add(operation))
        qWarning("OperationQueue \"%s\": operation \"%s\" is already in a queue or has started; not added",
            qUtf8Printable(name()), qUtf8Printable(operation ? operation->name() : QString()));
}

void OperationQueue::addOperation(std::function<void()> block)
{
    addOperation(BlockOperation::create(std::move(block)));
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished)
{
    // Everything is added before the first wait. Waiting inside this loop would hang on an
    // operation that depends on a later one in the list.
    for (const auto& operation : operations)
        addOperation(operation);
    if (!waitUntilFinished)
        return;
    // Waits for the listed operations rather than for an empty queue, so work added by others does
    // not prolong the call. An operation that was refused above is waited for as well.
    for (const auto& operation : operations) {
        if (operation)
            operation->waitUntilFinished();
    }
}

void OperationQueue::cancelAllOperations()
{
    m_core->cancelAll();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    m_core->waitUntilEmpty();
}

int OperationQueue::operationCount() const
{
    return m_core->count();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    return m_core->operations();
}

bool OperationQueue::isSuspended() const
{
    return m_core->isSuspended();
}

void OperationQueue::setSuspended(bool suspended)
{
    m_core->setSuspended(suspended);
}

Executor OperationQueue::executor() const
{
    // Captures the core instead of this, so the executor still works after the OperationQueue
    // object is gone.
    return [core = m_core](std::function<void()> block) { core->add(BlockOperation::create(std::move(block))); };
}

} // namespace platform
