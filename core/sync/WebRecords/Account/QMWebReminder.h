#pragma once
// A writing reminder the server sends by e-mail or text message:
// {"id"?, "remindAt": "HH:mm", "timezone", "lastSent"?, "nextReminder"?,
//  "method": "email"|"sms", "methodId"?, "enabled"}. Absent optional
// members are left out when written; the sent dates stay the server's text.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class QMWebReminderType { email, sms };
QMCORESYNC_EXPORT QString QMWebReminderTypeRawValue(QMWebReminderType type);
QMCORESYNC_EXPORT std::optional<QMWebReminderType> QMWebReminderTypeFromRawValue(const QString& text);

template <> struct QMCORESYNC_EXPORT QMJSONCoding<QMWebReminderType> {
    static QString typeName() { return QStringLiteral("QMWebReminderType"); }
    static void decode(QMJSONValueDecoder& decoder, QMWebReminderType& value);
    static void encode(QMJSONValueEncoder& encoder, const QMWebReminderType& value);
};

// An update of a reminder that has no identifier.
enum QMWebReminderErrorCode : int;
inline const QMErrorDomainOf<QMWebReminderErrorCode> QMWebReminderErrorDomain = QStringLiteral("QMWebReminderError");
enum QMWebReminderErrorCode : int {
    QMWebReminderErrorMissingIdentifier = 0,
};

struct QMCORESYNC_EXPORT QMWebReminder {
    static constexpr const char* jsonTypeName = "QMWebReminder";

    std::optional<QString> identifier;
    QString remindAt;
    QString timezone;
    std::optional<QString> lastSent;
    std::optional<QString> nextReminder;
    QMWebReminderType type = QMWebReminderType::email;
    std::optional<QString> methodIdentifier;
    bool enabled = true;

    // A new, enabled reminder at the date's hour and minute in the local
    // time zone ("07:05"); `timezone` is only stored. None for an invalid
    // date.
    static std::optional<QMWebReminder> make(
        const QString& timezone, const QDateTime& date, const QString& methodIdentifier, QMWebReminderType type);

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebReminder::identifier },
            QMJSONField { "remindAt", &QMWebReminder::remindAt }, QMJSONField { "timezone", &QMWebReminder::timezone },
            QMJSONField { "lastSent", &QMWebReminder::lastSent },
            QMJSONField { "nextReminder", &QMWebReminder::nextReminder },
            QMJSONField { "method", &QMWebReminder::type },
            QMJSONField { "methodId", &QMWebReminder::methodIdentifier },
            QMJSONField { "enabled", &QMWebReminder::enabled });
    }

    bool operator==(const QMWebReminder&) const = default;
};
