// The events of the user's taps and of the screens shown.
#include "core/services/Analytics/QMEventTrackingManager.h"

void QMEventTrackingManager::trackButtonTapped(
    const QString& identifier, bool forceTracking, const std::optional<QString>& secondaryIdentifier)
{
    trackEvent(QMPathlogEvent::buttonTapped(identifier, secondaryIdentifier), forceTracking);
}

void QMEventTrackingManager::trackScreenViewed(
    const QString& screenName, bool forceTracking, const std::optional<QString>& secondaryIdentifier)
{
    trackEvent(QMPathlogEvent::screenViewed(screenName, secondaryIdentifier), forceTracking);
}
