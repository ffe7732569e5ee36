#pragma once
// Collection utilities over stored objects: re-homing objects in another
// context, indexing by a key-value-coding key, and media counts of entries.
// None of them report errors: what cannot be produced is skipped.

#include "qmcoreentities_export.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <optional>

class QMEntry;

// A key-value-coding value usable as a dictionary key: strings, numbers,
// booleans, UUIDs, dates, URLs, data and stored objects. Equal values (by
// QVariant equality, so 1 and 1.0 are one key) hash alike.
class QMCOREENTITIES_EXPORT QMHashableValue {
public:
    // Nothing for an absent (null) value or one of another kind.
    static std::optional<QMHashableValue> from(const QVariant& value);
    const QVariant& variant() const { return m_value; }
    bool operator==(const QMHashableValue& other) const { return m_value == other.m_value; }

private:
    explicit QMHashableValue(const QVariant& value)
        : m_value(value)
    {
    }
    QVariant m_value;
};

QMCOREENTITIES_EXPORT size_t qHash(const QMHashableValue& value, size_t seed = 0);

// The objects as registered in `context` (existingObjectWithID), in order.
// An object the context cannot give (deleted, never saved, another store),
// a null element, or an answer of another class is dropped. Call on the
// context's queue.
template <class T> QList<T*> inContext(const QList<T*>& objects, platform::ManagedObjectContext& context)
{
    QList<T*> result;
    result.reserve(objects.size());
    for (T* object : objects) {
        if (!object)
            continue;
        QMResult<platform::ManagedObject*> existing
            = context.existingObjectWithID(object->platform::ManagedObject::objectID());
        if (!existing)
            continue;
        if (T* typed = dynamic_cast<T*>(*existing))
            result.append(typed);
    }
    return result;
}

// The objects grouped by their value for `key` (valueForKey), in list order
// within each group. Null elements and objects whose value is absent or not
// hashable are left out; a key the objects do not have reads as absent, so
// every object is left out. Call on the objects' context's queue.
template <class T> QHash<QMHashableValue, QList<T*>> indexBy(const QList<T*>& objects, const QString& key)
{
    QHash<QMHashableValue, QList<T*>> groups;
    for (T* object : objects) {
        if (!object)
            continue;
        if (const std::optional<QMHashableValue> value = QMHashableValue::from(object->valueForKey(key)))
            groups[*value].append(object);
    }
    return groups;
}

// The number of attachments of all entries; call on their context's queue.
QMCOREENTITIES_EXPORT qint64 totalMediaCount(const QList<QMEntry*>& entries);
// The sum of the entries' visual media counts.
QMCOREENTITIES_EXPORT qint64 mediaThatShouldHaveThumbnailsCount(const QList<QMEntry*>& entries);
