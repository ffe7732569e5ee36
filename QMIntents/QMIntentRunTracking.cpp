// Recording a handled intent's run to analytics and sending the queued events at once.
#include "QMIntents/QMIntentRunTracking.h"

#include "core/services/Analytics/QMEventTrackingManager.h"

void QMTrackIntentRunNow(const QString& analyticsIdentifier)
{
    QMEventTrackingManager::trackIntentRun(analyticsIdentifier);
    QMEventTrackingManager::forceSendQueuedEvents();
}
