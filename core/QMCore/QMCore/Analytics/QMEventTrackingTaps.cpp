// The events of the user's taps and of the screens shown.
#include "QMCore/Analytics/QMEventTrackingManager.h"

// The secondary key is added only when a value is given, so it is absent rather than empty.
// forceTracking is passed on to trackEvent, where it bypasses the consent check.
void QMEventTrackingManager::trackButtonTapped(
    const QString& identifier, bool forceTracking, const std::optional<QString>& secondaryIdentifier)
{
    QMap<QString, QString> properties { { QStringLiteral("button_identifier"), identifier } };
    if (secondaryIdentifier)
        properties.insert(QStringLiteral("secondary_button_identifier"), *secondaryIdentifier);
    trackEvent(QStringLiteral("mac_button_tap"), properties, forceTracking);
}

void QMEventTrackingManager::trackScreenViewed(
    const QString& screenName, bool forceTracking, const std::optional<QString>& secondaryIdentifier)
{
    QMap<QString, QString> properties { { QStringLiteral("screen"), screenName } };
    // This key is not the one used for button taps, which is "secondary_button_identifier".
    if (secondaryIdentifier)
        properties.insert(QStringLiteral("secondary_identifier"), *secondaryIdentifier);
    trackEvent(QStringLiteral("mac_screen_view"), properties, forceTracking);
}
