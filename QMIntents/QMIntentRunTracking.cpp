#include "QMIntents/QMIntentRunTracking.h"

#include "QMCore/Analytics/QMEventTrackingManager.h"

void QMTrackIntentRunNow(const QString& analyticsIdentifier)
{
    QMEventTrackingManager::trackIntentRun(analyticsIdentifier);
    QMEventTrackingManager::forceSendQueuedEvents();
}
