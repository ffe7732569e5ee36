#pragma once
// The base of the sync operations whose work ends when main() returns. Each
// works on one store context, fixed at creation; main() reaches the store
// only through a synchronous perform on that context's queue, so it may run
// on any queue's thread.
//
// Create operations with std::make_shared and add them to an operation
// queue (the engine's is serial).

#include "qmcoresync_export.h"
#include "platform/dispatch/Operation.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <memory>

class QMCORESYNC_EXPORT QMSyncOperation : public platform::Operation {
public:
    // Keeps the context alive for as long as the operation lives.
    explicit QMSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context);
    // Does not own the context: the caller keeps it alive until the
    // operation has finished and is released.
    explicit QMSyncOperation(platform::ManagedObjectContext& context);
    QMSyncOperation() = delete;

    platform::ManagedObjectContext& context() const { return *m_context; }

private:
    std::shared_ptr<platform::ManagedObjectContext> m_context;
};
