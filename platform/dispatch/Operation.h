#pragma once
// Operations: units of work with a life cycle (pending, executing, finished),
// dependencies, cancellation and a completion block, run by an
// OperationQueue or started directly.
//
// Operations are shared objects: create them with std::make_shared (or
// BlockOperation::create) and hand out the shared_ptr.

#include "platform_dispatch_export.h"
#include "platform/dispatch/QualityOfService.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace detail {
class OperationQueueCore;
}

class PLATFORM_DISPATCH_EXPORT Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Runs the operation on the calling thread: main() unless it was
    // cancelled, then (for a synchronous operation) finishes it. An operation
    // starts once; starting it again, or before it is ready, only logs a
    // warning.
    void start();

    // Marks the operation cancelled. One that has not started never runs
    // main(): it finishes without running (its completion block still runs)
    // and its dependents proceed. A running operation is expected to check
    // isCancelled() and end early.
    void cancel();

    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // True when cancelled, or when every dependency has finished (completion
    // block included).
    bool isReady() const;
    // Asynchronous operations finish on request, not when main() returns.
    virtual bool isAsynchronous() const;

    // This operation becomes ready only after `operation` has finished; works
    // across queues. Dependencies are kept (strongly) until this operation is
    // destroyed.
    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    QString name() const;
    void setName(const QString& name);

    // Runs once, on the thread that finishes the operation, after it is
    // finished and before its dependents may start; then it is released.
    std::function<void()> completionBlock() const;
    void setCompletionBlock(std::function<void()> block);

    // Used by a queue to pick the pool priority; the queue's own value
    // applies when none was set.
    QualityOfService qualityOfService() const;
    void setQualityOfService(QualityOfService qos);

    // Blocks until the operation has finished and its completion block has
    // run. Waiting from the operation's own main() is a fatal programming
    // error.
    void waitUntilFinished() const;

    // The operation whose main() runs on the calling thread, or null.
    static Operation* current();

    // Its place among the operations its queue started: the queue's count of
    // started operations, this one included, when it started this one (a
    // cancelled one counts too). 0 until a queue starts it, and for one
    // started directly. Two operations of a serial queue with numbers a < b
    // had exactly b - a - 1 others start between them.
    quint64 queueStartNumber() const { return m_queueStartNumber.load(std::memory_order_acquire); }

protected:
    Operation();

    // The work. Runs on the thread that calls start().
    virtual void main() = 0;

    // Ends the operation: finished state, completion block, queue and
    // dependents told, waiters woken. Later calls do nothing.
    void finishOperation();

private:
    friend class detail::OperationQueueCore;

    // Binds the operation to a queue; false when it is already in one or
    // has started.
    bool attachToQueue(const std::shared_ptr<detail::OperationQueueCore>& queue);
    std::optional<QualityOfService> explicitQualityOfService() const;
    void dependencyFinished();
    // Finished with the completion block done: what dependents wait for.
    bool hasSettled() const;

    enum class State { Pending, Executing, Finished };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finishedCondition;
    State m_state = State::Pending;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_settled = false;
    bool m_finishDelivered = false;
    bool m_enqueued = false;
    QString m_name;
    std::function<void()> m_completionBlock;
    std::optional<QualityOfService> m_qualityOfService;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::vector<std::weak_ptr<Operation>> m_dependents;
    std::atomic<quint64> m_queueStartNumber { 0 };
    // Strong while enqueued, so the queue's state outlives the queue object
    // until its operations have finished; dropped on finishing.
    std::shared_ptr<detail::OperationQueueCore> m_queue;
};

// Runs one or more blocks, in the order they were added, then finishes. The
// blocks are released once they have run.
class PLATFORM_DISPATCH_EXPORT BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block = {});

    static std::shared_ptr<BlockOperation> create(std::function<void()> block = {});

    // Adding a block after the operation has started has no effect.
    void addExecutionBlock(std::function<void()> block);
    std::vector<std::function<void()>> executionBlocks() const;

protected:
    void main() override;

private:
    mutable std::mutex m_blocksMutex;
    std::vector<std::function<void()>> m_blocks;
};

// An operation that finishes when it calls finish(), typically from a
// callback after main() has returned. A subclass that sees isCancelled()
// while running should end its work and call finish().
class PLATFORM_DISPATCH_EXPORT AsyncOperation : public Operation {
public:
    bool isAsynchronous() const override;

    // Ends the operation; any thread, once it has started. Further calls do
    // nothing.
    void finish();
};

} // namespace platform
