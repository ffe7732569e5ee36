// User information converted to and from its D-Bus form, foreign types dropped.
#include "platform/foundation/Notifications/DistributedNotificationWire.h"

#include <QAssociativeIterable>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QDateTime>
#include <QSequentialIterable>

#include <limits>
#include <optional>

namespace platform::detail {

namespace {

// This is the signature of a structure holding one int64, the layout toWire builds for a date. If
// either side changes alone, fromArgument no longer recognises dates and drops them.
const QString kDateSignature = QStringLiteral("(x)");

QMError invalid(const QString& detail)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError,
        QStringLiteral("The notification's user information cannot hold this value (%1).").arg(detail));
}

// Declared ahead because toWire and mapToWire call each other, one level deeper for each nested
// value.
QMResult<QVariant> toWire(const QVariant& value, int depth);

QMResult<QVariant> mapToWire(const QVariant& value, int depth)
{
    const QAssociativeIterable map = value.value<QAssociativeIterable>();
    // The test is on the container's key type, not on the keys present, so even an empty map with
    // integer keys is refused.
    if (map.metaContainer().keyMetaType() != QMetaType::fromType<QString>())
        return invalid(QStringLiteral("dictionary with keys that are not strings"));
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        QMResult<QVariant> item = toWire(it.value(), depth + 1);
        // One bad value fails the whole conversion, so a notification is never sent with entries
        // missing; the reading side drops such entries instead.
        if (!item)
            return item.error();
        out.insert(it.key().toString(), *item);
    }
    return QVariant(out);
}

QMResult<QVariant> toWire(const QVariant& value, int depth)
{
    // Plain values count as a level too: in {a: {b: 1}} the outer map is level 1, the inner map 2
    // and the number 3. A value at level 17 is refused, which also bounds the recursion.
    if (depth > kMaxWireDepth)
        return invalid(QStringLiteral("nesting deeper than %1 levels").arg(kMaxWireDepth));
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // All signed widths travel as int64, so the receiver cannot tell an int from a long long.
        return QVariant(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        // 9223372036854775807 still goes out as a signed integer; 9223372036854775808 is the first
        // value to stay unsigned.
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(u));
        return QVariant(u);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return invalid(QStringLiteral("invalid date"));
        // Only the instant is kept: one second after the epoch is sent as 1000, whatever the time
        // zone of the original, and is read back in UTC.
        QDBusArgument argument;
        argument.beginStructure();
        argument << qint64(date.toMSecsSinceEpoch());
        argument.endStructure();
        return QVariant::fromValue(argument);
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return invalid(QStringLiteral("null value"));
    default:
        break;
    }
    // Depth is passed on unchanged because this is still the same value; mapToWire adds one for
    // its items.
    if (QMetaType::canView(type, QMetaType::fromType<QAssociativeIterable>()))
        return mapToWire(value, depth);
    // Typed lists such as QStringList become a list of variants, so they come back as a
    // QVariantList.
    if (QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>())) {
        QVariantList out;
        for (const QVariant& item : value.value<QSequentialIterable>()) {
            QMResult<QVariant> converted = toWire(item, depth + 1);
            if (!converted)
                return converted.error();
            out.append(*converted);
        }
        return QVariant(out);
    }
    return invalid(QStringLiteral("value of type %1").arg(QString::fromLatin1(type.name() ? type.name() : "?")));
}

std::optional<QVariant> fromWire(const QVariant& value, int depth);

// Reads one container or structure from its D-Bus form. An empty result tells the caller to leave
// out this value only, not the values around it.
std::optional<QVariant> fromArgument(const QDBusArgument& argument, int depth)
{
    if (depth > kMaxWireDepth)
        return std::nullopt;
    const QString signature = argument.currentSignature();
    if (signature == QStringLiteral("a{sv}")) {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString key;
            QDBusVariant item;
            argument.beginMapEntry();
            argument >> key >> item;
            argument.endMapEntry();
            // The entry has been read completely by now, so skipping its value leaves the argument
            // positioned at the next one.
            if (std::optional<QVariant> converted = fromWire(item.variant(), depth + 1))
                map.insert(key, *converted);
        }
        argument.endMap();
        return QVariant(map);
    }
    if (signature == QStringLiteral("av")) {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusVariant item;
            argument >> item;
            // Dropped elements leave no gap: an object path between 1 and 3 gives the list [1, 3],
            // so later indexes shift.
            if (std::optional<QVariant> converted = fromWire(item.variant(), depth + 1))
                list.append(*converted);
        }
        argument.endArray();
        return QVariant(list);
    }
    if (signature == QStringLiteral("ay")) {
        QByteArray bytes;
        argument >> bytes;
        return QVariant(bytes);
    }
    if (signature == kDateSignature) {
        qint64 msecs = 0;
        argument.beginStructure();
        argument >> msecs;
        argument.endStructure();
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    return std::nullopt;
}

// Qt hands over basic types as plain variants and leaves most containers as a QDBusArgument, which
// goes to fromArgument together with the depth check.
std::optional<QVariant> fromWire(const QVariant& value, int depth)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusArgument>())
        return fromArgument(value.value<QDBusArgument>(), depth);
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong: {
        // Small unsigned values become signed, as when sending, so a 5 sent as either 64-bit type
        // looks the same to observers.
        const quint64 u = value.toULongLong();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(u));
        return QVariant(u);
    }
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    default:
        return std::nullopt;
    }
}

} // namespace

QMResult<QVariantMap> userInfoToWire(const QVariantMap& userInfo)
{
    // The user information itself is level 1, matching the start level in userInfoFromWire.
    QMResult<QVariant> converted = mapToWire(QVariant(userInfo), 1);
    if (!converted)
        return converted.error();
    return converted->toMap();
}

std::optional<QVariantMap> userInfoFromWire(const QVariant& argument)
{
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument dbusArgument = argument.value<QDBusArgument>();
    // fromArgument also accepts lists, bytes and dates, and toMap() would turn those into an empty
    // map, so a malformed argument would pass as empty user information.
    if (dbusArgument.currentSignature() != QStringLiteral("a{sv}"))
        return std::nullopt;
    std::optional<QVariant> map = fromArgument(dbusArgument, 1);
    if (!map)
        return std::nullopt;
    return map->toMap();
}

} // namespace platform::detail
