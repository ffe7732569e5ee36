// Starting usage analytics in a recording process: the shared manager with its event store, send
// timer, experiment client and user tracking.
#include "core/services/Analytics/QMEventTrackingStart.h"

#include "core/foundation/Logging/QMLog.h"

bool QMStartEventTracking()
{
    return QMStartEventTracking(QMEventTrackingManager::StartOptions {});
}

bool QMStartEventTracking(QMEventTrackingManager::StartOptions options)
{
    QMEventTrackingManager& manager = QMEventTrackingManager::sharedManager();
    manager.start(std::move(options));
    const std::shared_ptr<PathlogService> service = manager.pathlogService();
    if (service && service->isRemoteAvailable())
        return true;
    QMLogInfo("%@", QStringLiteral("Usage analytics is unavailable: no analytics host is set."));
    return false;
}
