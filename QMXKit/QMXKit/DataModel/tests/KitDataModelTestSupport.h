#pragma once
// For tests that prepare the kit's shared data model: quiet hooks, and a
// release that puts back every hook and drops the shared model, so the next
// test starts alike.

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/dispatch/DispatchQueue.h"

namespace kittest {

// Preparations in this process skip the background work a test does not
// look at: migrations and the clean-up.
inline void skipKitDataModelBackgroundWork()
{
    QMDataModel::setTestingProcessCheck([] { return true; });
    QMDataModel::setMigrationRunner(
        [](platform::PersistentStoreCoordinator*, std::function<void()> callback) { callback(); });
    QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>&) {});
}

inline void releaseKitDataModel()
{
    if (std::shared_ptr<QMDataModel> shared = QMDataModel::sharedDataModel())
        shared->deleteDataModel();
    QMDataModel::setTestingProcessCheck({});
    QMDataModel::setMigrationRunner({});
    QMXDataModel::setGarbageCollectionRunner({});
    platform::DispatchQueue::drainMainQueue();
}

} // namespace kittest
