/*
 * Puts usage events through the consent check and hands them to the shared publisher. The form
 * taking a name and the attachment import calls only build an event; all of them end in the
 * overload taking a QMPathlogEvent, so the check stands in one place.
 */
#include "QMCore/Analytics/QMEventTrackingManager.h"

#include "QMCore/Attachments/QMAttachmentType.h"
#include "QMCore/Configuration/QMAnalyticsEventPublisher.h"
#include "QMCore/Preferences/QMPrefs.h"

void QMEventTrackingManager::trackEvent(const QMPathlogEvent& event, bool forceTracking)
{
    if (!forceTracking && !QMPrefs::shared().reportUsageMetrics())
        return;
    // Without a publisher the event is dropped silently.
    if (const auto& publisher = QMAnalyticsEventPublisher::shared())
        publisher->publish(event);
}

void QMEventTrackingManager::trackEvent(const QString& name, const QMap<QString, QString>& properties,
                                        bool forceTracking)
{
    QMPathlogEvent event;
    event.name = name;
    // With no properties the field keeps its default state instead of being assigned an empty map.
    if (!properties.isEmpty())
        event.properties = properties;
    trackEvent(event, forceTracking);
}

void QMEventTrackingManager::trackAttachmentImportSuccessWithType(QMAttachmentType type)
{
    trackEvent(QStringLiteral("mac_attachment_import"),
               { { QStringLiteral("attachment_type"), QMAttachmentTypes::stringDescription(type) },
                 { QStringLiteral("status"), QStringLiteral("success") } });
}

void QMEventTrackingManager::trackAttachmentImportFailedWithType(QMAttachmentType type)
{
    trackEvent(QStringLiteral("mac_attachment_import"),
               { { QStringLiteral("attachment_type"), QMAttachmentTypes::stringDescription(type) },
                 { QStringLiteral("status"), QStringLiteral("failed") } });
}
