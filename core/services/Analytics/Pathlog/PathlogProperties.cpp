// Ordered analytics property dictionaries: building from a map, inserting, removing, merging and
// reading values in insertion order.
#include "core/services/Analytics/Pathlog/PathlogProperties.h"

// Keeps key and value pairs in a list, with a linear search in place of hashing so that insertion
// order survives. Lists, single inserts and merges all go through insert, which keeps keys unique.
// Lookups by text skip keys of other types.
PathlogProperties::PathlogProperties(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        insert(entry.first, entry.second);
}

PathlogProperties PathlogProperties::fromMap(const QVariantMap& map)
{
    PathlogProperties properties;
    // Appends without a duplicate search because map keys are already unique. The resulting order
    // is the map's sorted key order.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        properties.m_entries.append({ QVariant(it.key()), it.value() });
    return properties;
}

void PathlogProperties::insert(const QVariant& key, const QVariant& value)
{
    for (Entry& entry : m_entries) {
        // Types are compared first because QVariant treats int 1 and double 1.0 as equal, while
        // here they are separate keys.
        if (entry.first.metaType() == key.metaType() && entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({ key, value });
}

void PathlogProperties::remove(const QString& key)
{
    m_entries.removeIf([&key](const Entry& entry) {
        return entry.first.typeId() == QMetaType::QString && entry.first.toString() == key;
    });
}

void PathlogProperties::merge(const PathlogProperties& other)
{
    for (const Entry& entry : other.m_entries)
        insert(entry.first, entry.second);
}

QVariant PathlogProperties::value(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.first.typeId() == QMetaType::QString && entry.first.toString() == key)
            return entry.second;
    }
    return {};
}

bool PathlogProperties::contains(const QString& key) const
{
    // Absence is signalled by an invalid QVariant, so a key stored with an invalid value also
    // answers false.
    return value(key).isValid();
}

QVariantMap PathlogProperties::toMap() const
{
    QVariantMap map;
    for (const Entry& entry : m_entries) {
        if (entry.first.typeId() == QMetaType::QString)
            map.insert(entry.first.toString(), entry.second);
    }
    return map;
}
