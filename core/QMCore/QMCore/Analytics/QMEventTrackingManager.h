#pragma once
// PLACEHOLDER for the analytics front end's event tracker: it offers the one
// call the core's model code makes. Sending events to the analytics service
// belongs to the analytics subsystem and replaces this behind the same name.
//
// An event is recorded when the user allows usage reporting (QMPrefs
// reportUsageMetrics) or the caller forces it: recording publishes it to
// QMAnalyticsEventPublisher::shared(), whose subscribers (the event-tracking
// logger, tests) see it on the calling thread. Never fails; any thread.

#include "QMCore/Analytics/QMPathlogEvent.h"

#include <QMap>
#include <QString>

enum class QMAttachmentType : int;

class QMEventTrackingManager {
public:
    QMEventTrackingManager() = delete;

    static void trackEvent(const QMPathlogEvent& event, bool forceTracking = false);
    // An event of `name` with `properties` (none when empty).
    static void trackEvent(const QString& name, const QMap<QString, QString>& properties, bool forceTracking = false);

    // "mac_attachment_import" with "attachment_type" (the type's name) and
    // "status" ("success" or "failed").
    static void trackAttachmentImportSuccessWithType(QMAttachmentType type);
    static void trackAttachmentImportFailedWithType(QMAttachmentType type);
};
