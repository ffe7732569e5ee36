// Ending the shared data model on quit, after the net services working on it.
#include "Quillmark/Launch/QMXDataModelExit.h"

#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/Sync/QMNetServices.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>

// Shuts down the net services and then the store work beneath them. The stop is asynchronous: its
// completion sets a shared flag while this function keeps serving main-thread work until the flag
// is set or the deadline passes. QMXEndSharedDataModel() runs this step first and
// QMXEndStoreWork() second.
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
    // Reached only after a complete stop; on a timeout the registered services stay in place, as
    // they may still be working.
    QMNetServices::setQuillmarkServices(nullptr);
    return true;
}

void QMXEndSharedDataModel()
{
    QMXStopNetServicesForExit();
    QMXEndStoreWork();
}
