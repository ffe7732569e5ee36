#pragma once
// The process's store stack as the layers below the data model see it: the
// store coordinator, the main context and new contexts made the stack's
// way. The data model implements it and installs itself as the shared
// stack (QMDataModel::setSharedDataModel), so code that only needs the
// process's contexts does not depend on the composition root that opens
// the store and starts the services.

#include "qmcoremodel_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <functional>
#include <memory>

class QMCOREMODEL_EXPORT QMStoreStack {
public:
    virtual ~QMStoreStack() = default;

    virtual platform::PersistentStoreCoordinator& coordinator() = 0;
    // A main-queue context on coordinator().
    virtual platform::ManagedObjectContext& mainContext() = 0;
    // A new context of `type` on coordinator(), configured as the stack
    // configures all of its contexts. Never null.
    virtual std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType type)
        = 0;

    // The shared stack of the process; null until one is installed.
    static std::shared_ptr<QMStoreStack> shared();
    // Installs `stack` (null: none) and answers the one it replaces, so the
    // caller lets that go outside the slot's lock. A stack still installed
    // when the process exits is let go while the dispatch queues still run
    // (DispatchQueue::atExitWhileRunning), so its tear-down can wait for
    // the work queued on its contexts.
    static std::shared_ptr<QMStoreStack> exchangeShared(std::shared_ptr<QMStoreStack> stack);
    // Empties the slot when it holds `stack`; answers what it held then
    // (else null), for the caller to let go outside the slot's lock.
    static std::shared_ptr<QMStoreStack> releaseSharedIf(const QMStoreStack* stack);

    // Which process counts as a test host (the data model then skips most
    // of its start-up services). Default: isTestingProcess(); an empty
    // function restores it.
    static void setTestingProcessCheck(std::function<bool()> check);
    static bool isTestHost();
};
