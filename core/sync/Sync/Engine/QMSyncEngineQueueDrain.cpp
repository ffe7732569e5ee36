// Waiting without blocking for the work an operation queue holds now to let go.
#include "core/sync/Sync/Engine/QMSyncEngineQueueDrain.h"

#include "core/sync/Sync/Operations/QMBlockOperation.h"

void QMSyncAfterQueuedOperations(platform::OperationQueue& queue, std::function<void()> done)
{
    auto drained = QMBlockOperation::create(std::move(done));
    drained->setName(QStringLiteral("afterQueuedOperations"));
    // Dependencies make it wait on a queue that runs several at once too.
    for (const std::shared_ptr<platform::Operation>& operation : queue.operations())
        drained->addDependency(operation);
    queue.addOperation(drained);
}
