#include "Quillmark/QMXDataModelExit.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Store/QMStoreStack.h"

#include <memory>

void QMXEndSharedDataModel()
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel)
        return;
    const std::shared_ptr<QMStoreStack> released = QMStoreStack::releaseSharedIf(dataModel.get());
    dataModel->tearDown();
    // With the last reference gone here, the data model's destructor waits
    // for the work still queued on its services' contexts.
    dataModel.reset();
}
