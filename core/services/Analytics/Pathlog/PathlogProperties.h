#pragma once
// The property dictionaries of an analytics event: keys and values in the
// order they were added (validation reports the first bad key in that
// order). Keys are normally text; a key of another kind is kept so that
// validation can refuse the event. Values are strings or numbers.

#include "qmcoreservices_export.h"
#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <utility>

class QMCORESERVICES_EXPORT PathlogProperties {
public:
    using Entry = std::pair<QVariant, QVariant>;

    PathlogProperties() = default;
    PathlogProperties(std::initializer_list<Entry> entries);
    static PathlogProperties fromMap(const QVariantMap& map);

    // Replaces the value of an equal key in place, else appends.
    void insert(const QVariant& key, const QVariant& value);
    void remove(const QString& key);
    // Inserts every entry of `other`, in its order.
    void merge(const PathlogProperties& other);
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<Entry>& entries() const { return m_entries; }
    // The entries with text keys.
    QVariantMap toMap() const;

    bool operator==(const PathlogProperties&) const = default;

private:
    QList<Entry> m_entries;
};
