// Operations: their life cycle, starting, finishing, cancellation, dependencies and completion
// blocks.
#include "platform/dispatch/Operation.h"

#include "platform/dispatch/internal/OperationQueueCore.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// Carries an operation from pending to finished. start() claims the single run under the mutex and
// calls main(); finishOperation() then runs the completion block, notifies dependents and the
// queue, and wakes waiters. A notified dependent asks its own queue to reconsider it. Each
// operation's m_mutex guards its state and is released before main(), a block, another operation
// or the queue is called, so those may call back into the operation. The thread-local pointer here
// records whose main() the thread is running.
thread_local Operation* t_currentOperation = nullptr;

// Restores the previous pointer instead of clearing it, because main() may start another operation
// directly: if A's main() starts B, current() gives B during B's main() and A again afterwards.
class CurrentOperationScope {
public:
    explicit CurrentOperationScope(Operation* operation)
        : m_previous(t_currentOperation)
    {
        t_currentOperation = operation;
    }
    ~CurrentOperationScope() { t_currentOperation = m_previous; }
    CurrentOperationScope(const CurrentOperationScope&) = delete;
    CurrentOperationScope& operator=(const CurrentOperationScope&) = delete;

private:
    Operation* m_previous;
};

} // namespace

Operation::Operation() = default;
Operation::~Operation() = default;

Operation* Operation::current()
{
    return t_currentOperation;
}

void Operation::start()
{
    std::vector<std::shared_ptr<Operation>> dependencies;
    bool cancelled;
    {
        std::lock_guard lock(m_mutex);
        if (m_started) {
            qWarning("Operation \"%s\" was started more than once", qUtf8Printable(m_name));
            return;
        }
        dependencies = m_dependencies;
        cancelled = m_cancelled;
    }
    // Works on the copied list with no lock held, since hasSettled() locks the dependency's own
    // mutex. A cancelled operation skips the check because it won't run main() and need not wait
    // for anything.
    if (!cancelled
        && !std::all_of(dependencies.begin(), dependencies.end(),
            [](const std::shared_ptr<Operation>& dependency) { return dependency->hasSettled(); })) {
        qWarning("Operation \"%s\" was started before its dependencies finished", qUtf8Printable(name()));
        return;
    }
    bool runMain;
    {
        std::lock_guard lock(m_mutex);
        // The mutex was free during the dependency check, so two threads can both get this far;
        // the second one leaves here and main() runs once.
        if (m_started)
            return;
        m_started = true;
        // The last point where cancel() can prevent main(). A later cancellation only sets the
        // flag, which main() has to look at itself.
        runMain = !m_cancelled;
        if (runMain)
            m_state = State::Executing;
    }
    // Keeps the operation alive until it has finished, even when its queue
    // lets go of it from inside main().
    const std::shared_ptr<Operation> self = weak_from_this().lock();
    if (runMain) {
        CurrentOperationScope scope(this);
        main();
    }
    // An operation cancelled before this run finishes here even when it is asynchronous: its
    // main() never ran, so nothing else would call finish().
    if (!runMain || !isAsynchronous())
        finishOperation();
}

void Operation::finishOperation()
{
    std::function<void()> completion;
    std::vector<std::weak_ptr<Operation>> dependents;
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        std::lock_guard lock(m_mutex);
        // Makes finishing happen once: of several concurrent callers, the first sets Finished
        // under the lock and the rest return here.
        if (m_state == State::Finished)
            return;
        if (!m_started) {
            qWarning("Operation \"%s\" was finished before it started", qUtf8Printable(m_name));
            return;
        }
        m_state = State::Finished;
        completion = std::move(m_completionBlock);
        m_completionBlock = nullptr;
        queue = std::move(m_queue);
        m_queue = nullptr;
    }
    // An asynchronous operation can finish long after start() returned and dropped its own
    // reference, so this one keeps the members valid up to the final notify.
    const std::shared_ptr<Operation> self = weak_from_this().lock();
    if (completion)
        completion();
    // Destroys the block's captures before the operation counts as settled, so dependents and
    // waiters don't go ahead while they are still held.
    completion = nullptr;
    {
        // Dependents added until now are told below; later ones see it settled.
        std::lock_guard lock(m_mutex);
        // Finishing has three stages: m_state is Finished before the completion block, m_settled
        // is set after it, and m_finishDelivered once dependents and queue have been told. Inside
        // the completion block isFinished() is therefore true, while an uncancelled dependent
        // still reports isReady() as false.
        m_settled = true;
        dependents = std::move(m_dependents);
        m_dependents.clear();
    }
    // Dependents first: one waiting in this operation's own queue is then
    // among the candidates when the queue fills the slot this one frees.
    for (const std::weak_ptr<Operation>& weakDependent : dependents) {
        if (const std::shared_ptr<Operation> dependent = weakDependent.lock())
            dependent->dependencyFinished();
    }
    if (queue)
        queue->operationFinished(this);
    {
        std::lock_guard lock(m_mutex);
        m_finishDelivered = true;
    }
    m_finishedCondition.notify_all();
}

void Operation::cancel()
{
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Finished || m_cancelled)
            return;
        m_cancelled = true;
        if (!m_started)
            queue = m_queue;
    }
    // A queued operation that has not started is ready now: let its queue
    // finish it.
    if (queue)
        queue->reconsider(this);
}

bool Operation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Finished;
}

bool Operation::hasSettled() const
{
    std::lock_guard lock(m_mutex);
    return m_settled;
}

bool Operation::isReady() const
{
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return true;
        dependencies = m_dependencies;
    }
    return std::all_of(dependencies.begin(), dependencies.end(),
        [](const std::shared_ptr<Operation>& dependency) { return dependency->hasSettled(); });
}

bool Operation::isAsynchronous() const
{
    return false;
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    if (!operation || operation.get() == this)
        return;
    {
        // Locks are never nested: register with the dependency first, then
        // record it here.
        std::lock_guard lock(operation->m_mutex);
        // The flag is read under the same lock under which finishOperation() sets it and takes the
        // list, so a new dependent is either in that list or sees the dependency as settled; no
        // notification falls between.
        if (!operation->m_settled)
            operation->m_dependents.push_back(weak_from_this());
    }
    std::lock_guard lock(m_mutex);
    if (std::find(m_dependencies.begin(), m_dependencies.end(), operation) == m_dependencies.end())
        m_dependencies.push_back(operation);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation)
{
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        std::lock_guard lock(m_mutex);
        m_dependencies.erase(
            std::remove(m_dependencies.begin(), m_dependencies.end(), operation), m_dependencies.end());
        if (!m_started)
            queue = m_queue;
    }
    // Removing the last unfinished dependency can make this operation ready.
    if (queue)
        queue->reconsider(this);
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(m_mutex);
    return m_dependencies;
}

// Only a prompt to look again, not proof of readiness: other dependencies may be unsettled, and
// removeDependency() leaves the entry in the other operation's m_dependents, so a call can come
// from a dependency already removed.
void Operation::dependencyFinished()
{
    std::shared_ptr<detail::OperationQueueCore> queue;
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        queue = m_queue;
    }
    if (queue)
        queue->reconsider(this);
}

QString Operation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Operation::setName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

std::function<void()> Operation::completionBlock() const
{
    std::lock_guard lock(m_mutex);
    return m_completionBlock;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    // Declared before the lock so that it is destroyed after the unlock; the old block's captures
    // may call back into this operation from their destructors.
    std::function<void()> previous;
    std::lock_guard lock(m_mutex);
    previous = std::exchange(m_completionBlock, std::move(block));
}

QualityOfService Operation::qualityOfService() const
{
    std::lock_guard lock(m_mutex);
    return m_qualityOfService.value_or(QualityOfService::Default);
}

void Operation::setQualityOfService(QualityOfService qos)
{
    std::lock_guard lock(m_mutex);
    m_qualityOfService = qos;
}

// Stays empty when nothing was set, a case qualityOfService() can't tell apart from an explicit
// Default.
std::optional<QualityOfService> Operation::explicitQualityOfService() const
{
    std::lock_guard lock(m_mutex);
    return m_qualityOfService;
}

void Operation::waitUntilFinished() const
{
    if (t_currentOperation == this) {
        qFatal("Operation \"%s\" waits for itself to finish from its own main()", qUtf8Printable(name()));
        std::abort();
    }
    std::unique_lock lock(m_mutex);
    // Returns without entering a BlockingScope when there is nothing to wait for. Since the flag
    // follows the completion block, a wait made inside that block could not end.
    if (m_finishDelivered)
        return;
    lock.unlock();
    detail::WorkerPool::BlockingScope blocking;
    lock.lock();
    m_finishedCondition.wait(lock, [this] { return m_finishDelivered; });
}

// m_enqueued is not reset on finishing, so an operation can join one queue once, even though
// m_queue is dropped by then.
bool Operation::attachToQueue(const std::shared_ptr<detail::OperationQueueCore>& queue)
{
    std::lock_guard lock(m_mutex);
    if (m_enqueued || m_started)
        return false;
    m_enqueued = true;
    m_queue = queue;
    return true;
}

BlockOperation::BlockOperation(std::function<void()> block)
{
    if (block)
        m_blocks.push_back(std::move(block));
}

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block)
{
    return std::make_shared<BlockOperation>(std::move(block));
}

void BlockOperation::addExecutionBlock(std::function<void()> block)
{
    if (!block || isExecuting() || isFinished())
        return;
    std::lock_guard lock(m_blocksMutex);
    m_blocks.push_back(std::move(block));
}

std::vector<std::function<void()>> BlockOperation::executionBlocks() const
{
    std::lock_guard lock(m_blocksMutex);
    return m_blocks;
}

void BlockOperation::main()
{
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(m_blocksMutex);
        // The blocks are moved out and run unlocked, so one of them may call executionBlocks(),
        // which then returns an empty list. Their captures live until main() returns.
        blocks = std::move(m_blocks);
        m_blocks.clear();
    }
    for (const auto& block : blocks)
        block();
}

bool AsyncOperation::isAsynchronous() const
{
    return true;
}

// May also be called from inside main(), as m_started is set before main() runs; start() then
// leaves an asynchronous operation alone. Before the start it only logs a warning.
void AsyncOperation::finish()
{
    finishOperation();
}

} // namespace platform
