// Ending the shared data model on quit, after the net services working on it.
#include "Quillmark/Launch/QMXDataModelExit.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/sync/Sync/QMNetServices.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>

bool QMXStopNetServicesForExit(int timeoutMilliseconds)
{
    std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services)
        return true;
    // Shared with the completion, which may come after a timed-out wait.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    services->stopServices([stopped] { stopped->store(true); });
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!stopped->load() && !deadline.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            platform::DispatchQueue::drainMainQueue();
        QThread::msleep(1);
    }
    if (!stopped->load()) {
        QMLogError("The net services did not stop within %@ ms of the quit.", QString::number(timeoutMilliseconds));
        return false;
    }
    QMNetServices::setQuillmarkServices(nullptr);
    return true;
}

void QMXEndSharedDataModel()
{
    QMXStopNetServicesForExit();
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel)
        return;
    const std::shared_ptr<QMStoreStack> released = QMStoreStack::releaseSharedIf(dataModel.get());
    dataModel->tearDown();
    dataModel->waitForQueuedServiceWork();
    // Work still running may hold the data model past this call (the
    // clean-up after its preparation), so the index settles here: what it
    // has not written yet (a large import's rows) is kept as requests for
    // the next start rather than holding the quit, then it follows no more
    // saves.
    if (QMSearchMaintainer* maintainer = dataModel->searchMaintainer()) {
        maintainer->handOverRemainingWork();
        maintainer->waitUntilIdle();
        maintainer->stopMaintaining();
        maintainer->waitUntilIdle();
    }
    // With the last reference gone here, the data model's destructor waits
    // for the work still queued on its other services' contexts.
}
