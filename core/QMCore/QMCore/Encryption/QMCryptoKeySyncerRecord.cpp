/*
 * Converts a key record to and from its JSON envelope. Writing goes through the putOptional
 * overloads and ends by wrapping the content as Base64. Reading pulls each field through
 * optionalString, with optionalDate layered on it, and stops at the first failure, so a caller
 * gets a complete record or an error. dateString and dateFromString define the one date format
 * both directions share, so a change to one needs the matching change in the other.
 */
#include "QMCore/Encryption/QMCryptoKeySyncerRecord.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QTimeZone>

namespace {

QMError corrupt(const QString& why)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError, why);
}

QMError missing(const char* key)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderValueNotFoundError,
        QStringLiteral("No value associated with key \"%1\".").arg(QString::fromUtf8(key)));
}

// An optional string member: absent or null gives none; another type fails.
QMResult<std::optional<QString>> optionalString(const nlohmann::json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::optional<QString>();
    if (!found->is_string())
        return corrupt(QStringLiteral("Expected a string at \"%1\".").arg(QString::fromUtf8(key)));
    return std::optional<QString>(QString::fromStdString(found->get<std::string>()));
}

// Has three outcomes: an error for a mistyped or malformed value, none for an absent or null one,
// and otherwise the date in UTC. Callers must test the result first and the optional inside it
// second.
QMResult<std::optional<QDateTime>> optionalDate(const nlohmann::json& json, const char* key)
{
    QMResult<std::optional<QString>> text = optionalString(json, key);
    if (!text)
        return text.error();
    if (!*text)
        return std::optional<QDateTime>();
    std::optional<QDateTime> date = QMCryptoKeyRecord::dateFromString(**text);
    if (!date)
        return corrupt(QStringLiteral("Invalid date at \"%1\".").arg(QString::fromUtf8(key)));
    return date;
}

// A value that is set but holds an empty string is still written; just an unset one leaves the key
// out.
void putOptional(nlohmann::ordered_json& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json[key] = value->toStdString();
}

void putOptional(nlohmann::ordered_json& json, const char* key, const std::optional<QDateTime>& value)
{
    if (value)
        json[key] = QMCryptoKeyRecord::dateString(*value).toStdString();
}

} // namespace

QString QMCryptoKeyRecord::dateString(const QDateTime& date)
{
    // The suffix is fixed text, so the conversion to UTC has to come first: 14:00 at two hours
    // east of GMT is written as 12:00:00.000+0000.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
}

std::optional<QDateTime> QMCryptoKeyRecord::dateFromString(const QString& text)
{
    // Exactly three fraction digits and an offset without a colon are required, so a date ending
    // in "Z" or "+00:00" is refused.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3})([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime local = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (!local.isValid())
        return std::nullopt;
    // The offset in seconds, with the sign applied to hours and minutes together: "-0330" gives
    // -(3 * 3600 + 30 * 60) = -12600.
    const int offset = (match.captured(3).toInt() * 3600 + match.captured(4).toInt() * 60)
        * (match.captured(2) == QLatin1String("-") ? -1 : 1);
    // Setting the zone keeps the clock reading and changes the instant it stands for; toUTC then
    // shifts the reading. "2024-03-01T01:30:00.000+0200" becomes 2024-02-29 23:30 UTC.
    local.setTimeZone(QTimeZone(offset));
    return local.toUTC();
}

QByteArray QMCryptoKeyRecord::toJSONData() const
{
    // The ordered type keeps the keys in the order they are inserted below, where the plain json
    // type would sort them.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    putOptional(json, "parent_id", parentID);
    json["user_edit_date"] = dateString(userEditDate).toStdString();
    json["kind"] = kind.toStdString();
    putOptional(json, "id", syncID);
    putOptional(json, "name", name);
    putOptional(json, "client_id", clientID);
    putOptional(json, "sync_date", syncDate);
    putOptional(json, "deletion_requested", deletionRequested);
    if (content)
        json["blob"] = content->toJSONData().toBase64().toStdString();
    else
        json["blob"] = nullptr;
    return QByteArray::fromStdString(json.dump());
}

QMResult<QMCryptoKeyRecord> QMCryptoKeyRecord::fromJSONData(const QByteArray& data)
{
    // With exceptions turned off, malformed input comes back as a discarded value, which the next
    // check turns into an error.
    const nlohmann::json json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return corrupt(QStringLiteral("The record is not a JSON object."));
    QMCryptoKeyRecord record;

    QMResult<std::optional<QDateTime>> edited = optionalDate(json, "user_edit_date");
    if (!edited)
        return edited.error();
    // An explicit null also lands here, because optionalString reports it as absent.
    if (!*edited)
        return missing("user_edit_date");
    record.userEditDate = **edited;
    QMResult<std::optional<QString>> kind = optionalString(json, "kind");
    if (!kind)
        return kind.error();
    if (!*kind)
        return missing("kind");
    record.kind = **kind;

    // Pairs each key with the member it fills, so the optional fields share one loop and one error
    // path. The pointers refer to the local record, which is dropped if a later field fails.
    struct TextField {
        const char* key;
        std::optional<QString>* target;
    };
    for (const TextField& field : { TextField { "parent_id", &record.parentID }, TextField { "id", &record.syncID },
             TextField { "name", &record.name }, TextField { "client_id", &record.clientID } }) {
        QMResult<std::optional<QString>> value = optionalString(json, field.key);
        if (!value)
            return value.error();
        *field.target = *value;
    }
    struct DateField {
        const char* key;
        std::optional<QDateTime>* target;
    };
    for (const DateField& field : { DateField { "sync_date", &record.syncDate },
             DateField { "deletion_requested", &record.deletionRequested } }) {
        QMResult<std::optional<QDateTime>> value = optionalDate(json, field.key);
        if (!value)
            return value.error();
        *field.target = *value;
    }

    QMResult<std::optional<QString>> blob = optionalString(json, "blob");
    if (!blob)
        return blob.error();
    if (*blob) {
        const QByteArray text = (*blob)->toLatin1();
        const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
            text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Encoding the bytes again and comparing accepts just the canonical spelling. "QR=="
        // carries stray bits after its single byte, whose proper encoding is "QQ==", so it is
        // refused.
        if (!bytes || bytes.decoded.toBase64() != text)
            return corrupt(QStringLiteral("Invalid Base64 at \"blob\"."));
        QMResult<QMWebContentKeyVault> vault = QMWebContentKeyVault::fromJSONData(bytes.decoded);
        if (!vault)
            return vault.error();
        record.content = *vault;
    }
    return record;
}
