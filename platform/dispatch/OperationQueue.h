#pragma once
// A queue of operations: starts each operation once it is ready (its
// dependencies finished), at most maxConcurrentOperationCount at a time, in
// the order they were added, on the shared pool (at the operation's or the
// queue's quality of service) or on a chosen underlying dispatch queue.
//
// Destroying an OperationQueue does not cancel its operations; they still
// run and finish. Only a queue destroyed while suspended, which nothing could
// resume any more, cancels the operations it has not started (they finish
// without running, and their dependents proceed).

#include "platform_dispatch_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Operation.h"
#include "platform/dispatch/QualityOfService.h"
#include "platform/foundation/Executor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace detail {
class OperationQueueCore;
}

class PLATFORM_DISPATCH_EXPORT OperationQueue {
public:
    // No limit beyond what the pool provides.
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    explicit OperationQueue(const QString& name);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // The queue whose operations run on the main queue, one at a time.
    static OperationQueue& main();
    // The queue whose operation runs on the calling thread; main() on the main
    // thread outside any operation; else null.
    static OperationQueue* current();

    QString name() const;
    void setName(const QString& name);

    // 1 makes the queue serial; 0 holds every operation back; a negative
    // value means defaultMaxConcurrentOperationCount.
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    QualityOfService qualityOfService() const;
    void setQualityOfService(QualityOfService qos);

    // The dispatch queue the operations run on, when one was chosen. It can
    // only be changed while the queue is empty, and never on main(); a
    // refused change logs a warning.
    std::optional<DispatchQueue> underlyingQueue() const;
    void setUnderlyingQueue(std::optional<DispatchQueue> queue);

    // Adding an operation that is already in a queue, or has started, only
    // logs a warning.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperation(std::function<void()> block);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished);

    void cancelAllOperations();
    // Blocks until the queue is empty. Calling it from one of the queue's own
    // operations, or for main() on the main thread, is a fatal programming
    // error (it would deadlock).
    void waitUntilAllOperationsAreFinished();

    // Operations added and not yet finished (running ones included).
    int operationCount() const;
    std::vector<std::shared_ptr<Operation>> operations() const;

    bool isSuspended() const;
    // A suspended queue starts no operation, cancelled ones included; running
    // ones continue.
    void setSuspended(bool suspended);

    // An executor that adds each block as an operation.
    Executor executor() const;

private:
    struct MainTag { };
    explicit OperationQueue(MainTag);

    std::shared_ptr<detail::OperationQueueCore> m_core;
};

} // namespace platform
