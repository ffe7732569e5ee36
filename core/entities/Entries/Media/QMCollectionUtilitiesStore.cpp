// Collection utilities over stored objects: re-homing in another context, indexing by key, and
// entry media counts.
#include "core/entities/Entries/Media/QMCollectionUtilitiesStore.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QUuid>

// Turns loosely typed key-value-coding values into dictionary keys and sums media over entries.
// from() decides which kinds may be keys, and qHash must agree with the equality of whatever it
// lets through; indexBy relies on both to group objects. Values that are null or of another kind
// give nothing, and the two counts skip null entries.
std::optional<QMHashableValue> QMHashableValue::from(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QUuid:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QByteArray:
        return QMHashableValue(value);
    default:
        break;
    }
    if (value.typeId() == QMetaType::fromType<platform::ManagedObject*>().id())
        return value.value<platform::ManagedObject*>() ? std::optional(QMHashableValue(value)) : std::nullopt;
    return std::nullopt;
}

// Equal keys must hash alike, or lookups in a QHash miss. A kind without its own branch is hashed
// as a double, so 1, 1.0 and true land together, as their equality demands. A new non-numeric kind
// in from() needs a branch here too.
size_t qHash(const QMHashableValue& hashable, size_t seed)
{
    const QVariant& value = hashable.variant();
    switch (value.typeId()) {
    case QMetaType::QString:
        return qHash(value.toString(), seed);
    case QMetaType::QUuid:
        return qHash(value.toUuid(), seed);
    case QMetaType::QDateTime:
        // Dates are equal when they name the same instant, so the instant is hashed: 12:00 UTC and
        // 13:00 at UTC+1 are one key.
        return qHash(value.toDateTime().toMSecsSinceEpoch(), seed);
    case QMetaType::QUrl:
        return qHash(value.toUrl(), seed);
    case QMetaType::QByteArray:
        return qHash(value.toByteArray(), seed);
    default:
        break;
    }
    if (value.typeId() == QMetaType::fromType<platform::ManagedObject*>().id())
        return qHash(value.value<platform::ManagedObject*>(), seed);
    // Numbers and booleans compare by value across their types.
    return qHash(value.toDouble(), seed);
}

qint64 totalMediaCount(const QList<QMEntry*>& entries)
{
    qint64 total = 0;
    for (QMEntry* entry : entries) {
        // Attachments of every kind count, audio included, while
        // mediaThatShouldHaveThumbnailsCount takes the entry's visual count. An entry listed twice
        // is counted twice in both.
        if (entry)
            total += entry->objectsForKey(QMEntryRelationships::attachments()).size();
    }
    return total;
}

qint64 mediaThatShouldHaveThumbnailsCount(const QList<QMEntry*>& entries)
{
    qint64 total = 0;
    for (QMEntry* entry : entries) {
        if (entry)
            total += entry->visualMediaCount();
    }
    return total;
}
