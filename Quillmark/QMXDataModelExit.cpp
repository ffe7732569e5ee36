#include "Quillmark/QMXDataModelExit.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Search/QMSearchMaintainer.h"
#include "QMCore/Store/QMStoreStack.h"

#include <memory>

void QMXEndSharedDataModel()
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel)
        return;
    const std::shared_ptr<QMStoreStack> released = QMStoreStack::releaseSharedIf(dataModel.get());
    dataModel->tearDown();
    dataModel->waitForQueuedServiceWork();
    // Work still running may hold the data model past this call (the
    // clean-up after its preparation), so the index's queued updates are
    // finished here, then it follows no more saves.
    if (QMSearchMaintainer* maintainer = dataModel->searchMaintainer()) {
        maintainer->waitUntilIdle();
        maintainer->stopMaintaining();
        maintainer->waitUntilIdle();
    }
    // With the last reference gone here, the data model's destructor waits
    // for the work still queued on its other services' contexts.
}
