#pragma once
// The activity-notification feed as the server pages it out: one page
// (QMWebUserNotificationFeed) of notifications (QMWebUserNotification).
// Read with the basalt decoder, keys exactly as written. The four dates are
// ISO-8601 text (missing or null: none; anything else that is no internet
// date-time fails the record, and with it the page). "metadata" must be a
// JSON object; null, an array or a scalar fails.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/ISO8601Date.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QList>
#include <QString>

struct QMWebUserNotification {
    static constexpr const char* jsonTypeName = "QMWebUserNotification";

    QString notificationID;
    // The event's raw value, kept even when this client does not know it.
    QString event;
    JSONObject metadata;
    ISO8601Coding creationDate;
    ISO8601Coding readDate;
    ISO8601Coding seenDate;
    // Set when the notification was deleted on the server.
    ISO8601Coding deletedDate;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "notification_id", &QMWebUserNotification::notificationID },
            QMJSONField { "event", &QMWebUserNotification::event },
            QMJSONField { "metadata", &QMWebUserNotification::metadata },
            QMJSONField { "created_date", &QMWebUserNotification::creationDate },
            QMJSONField { "read_date", &QMWebUserNotification::readDate },
            QMJSONField { "seen_date", &QMWebUserNotification::seenDate },
            QMJSONField { "deleted_date", &QMWebUserNotification::deletedDate });
    }

    bool operator==(const QMWebUserNotification&) const = default;
};

struct QMWebUserNotificationFeed {
    static constexpr const char* jsonTypeName = "QMWebUserNotificationFeed";

    QList<QMWebUserNotification> notifications;
    // The server has no further page at present.
    bool finished = false;
    // Opaque position after this page, sent back as "cursor".
    QString cursor;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "notifications", &QMWebUserNotificationFeed::notifications },
            QMJSONField { "finished", &QMWebUserNotificationFeed::finished },
            QMJSONField { "cursor", &QMWebUserNotificationFeed::cursor });
    }

    bool operator==(const QMWebUserNotificationFeed&) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebUserNotification& notification, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebUserNotificationFeed& feed, size_t seed = 0);
