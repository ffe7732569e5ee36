// Making the server's e-mail or text message reminder record.
#include "core/sync/WebRecords/Account/QMWebReminder.h"

QString QMWebReminderTypeRawValue(QMWebReminderType type)
{
    return type == QMWebReminderType::sms ? QStringLiteral("sms") : QStringLiteral("email");
}

std::optional<QMWebReminderType> QMWebReminderTypeFromRawValue(const QString& text)
{
    if (text == QStringLiteral("email"))
        return QMWebReminderType::email;
    if (text == QStringLiteral("sms"))
        return QMWebReminderType::sms;
    return std::nullopt;
}

void QMJSONCoding<QMWebReminderType>::decode(QMJSONValueDecoder& decoder, QMWebReminderType& value)
{
    QString text;
    if (!decoder.decodeString(text))
        return;
    if (std::optional<QMWebReminderType> type = QMWebReminderTypeFromRawValue(text))
        value = *type;
    else
        decoder.fail(QMJSONCodingError::dataCorrupted(decoder.codingPath(),
            QStringLiteral("Cannot initialize QMWebReminderType from invalid String value %1").arg(text)));
}

void QMJSONCoding<QMWebReminderType>::encode(QMJSONValueEncoder& encoder, const QMWebReminderType& value)
{
    encoder.encodeString(QMWebReminderTypeRawValue(value));
}

std::optional<QMWebReminder> QMWebReminder::make(
    const QString& timezone, const QDateTime& date, const QString& methodIdentifier, QMWebReminderType type)
{
    if (!date.isValid())
        return std::nullopt;
    const QTime time = date.toLocalTime().time();
    QMWebReminder reminder;
    reminder.remindAt = QString::asprintf("%02d:%02d", time.hour(), time.minute());
    reminder.timezone = timezone;
    reminder.type = type;
    reminder.methodIdentifier = methodIdentifier;
    return reminder;
}
