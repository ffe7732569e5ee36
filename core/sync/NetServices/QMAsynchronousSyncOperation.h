#pragma once
// The base of the sync operations that wait for network replies: they
// finish when they call markFinished(), not when main() returns. Like
// QMSyncOperation each works on one store context fixed at creation.
//
// Subclass contract: main() calls markExecuting(), starts the work, and
// calls markFinished() exactly once when the work has ended, also after a
// cancellation or a failure; an operation that never finishes stalls the
// engine's serial queue. Cancelling only marks the operation cancelled.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <memory>

class QMCORESYNC_TESTING_EXPORT QMAsynchronousSyncOperation : public QMAsynchronousOperation {
public:
    QMAsynchronousSyncOperation() = delete;

    platform::ManagedObjectContext& context() const { return *m_context; }
    const char* typeName() const override { return "QMAsynchronousSyncOperation"; }

    // Keeps the context alive for as long as the operation lives.
    explicit QMAsynchronousSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context);
    // Does not own the context: the caller keeps it alive until the
    // operation has finished and is released.
    explicit QMAsynchronousSyncOperation(platform::ManagedObjectContext& context);

private:
    std::shared_ptr<platform::ManagedObjectContext> m_context;
};
