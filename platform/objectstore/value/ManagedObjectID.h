#pragma once
// The identity of one object in a store: its concrete entity and its primary
// key, or a temporary key for an object inserted but not yet saved. IDs are
// plain values; two IDs are equal when they name the same object.
// Permanent IDs handed out by a store coordinator also carry the identifier
// (UUID text) of the store holding the row; IDs made without one (an empty
// store identifier) name a row of whichever single store they are used with.

#include "platform_objectstore_export.h"
#include <QHashFunctions>
#include <QMetaType>
#include <QString>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT ManagedObjectID {
public:
    ManagedObjectID() = default;

    // The ID of a saved row: primaryKey is its Z_PK (> 0).
    static ManagedObjectID permanent(const QString& entityName, qint64 primaryKey, const QString& storeIdentifier = {});
    // A fresh temporary ID, unique within this process.
    static ManagedObjectID temporary(const QString& entityName);

    bool isValid() const { return !m_entityName.isEmpty() && (m_primaryKey > 0 || m_temporaryKey > 0); }
    bool isTemporaryID() const { return m_temporaryKey > 0; }

    // Always the concrete entity of the object.
    const QString& entityName() const { return m_entityName; }
    // 0 for temporary IDs.
    qint64 primaryKey() const { return m_primaryKey; }
    quint64 temporaryKey() const { return m_temporaryKey; }
    // Empty for temporary IDs and IDs made without a store.
    const QString& storeIdentifier() const { return m_storeIdentifier; }

    // "Entry/p12" or "Entry/t3", for logs.
    QString description() const;

    bool operator==(const ManagedObjectID& other) const
    {
        // Keys first, the cheap test; the texts are nearly always shared
        // copies of one string, which are equal without comparing units.
        return m_primaryKey == other.m_primaryKey && m_temporaryKey == other.m_temporaryKey
            && sameText(m_entityName, other.m_entityName) && sameText(m_storeIdentifier, other.m_storeIdentifier);
    }
    bool operator<(const ManagedObjectID& other) const;

private:
    static bool sameText(const QString& a, const QString& b)
    {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }

    QString m_entityName;
    qint64 m_primaryKey = 0;
    quint64 m_temporaryKey = 0;
    QString m_storeIdentifier;
};

inline size_t qHash(const ManagedObjectID& id, size_t seed = 0)
{
    // IDs are hashed several times for every row loaded, so no text is
    // hashed in full: the store identifier (a long UUID text, nearly always
    // the same one) is left out, and the entity name (one of a few short
    // names) counts by its length and three of its units. Equal IDs still
    // hash equally; the rare names alike in those are told apart by ==.
    const QString& name = id.entityName();
    const qsizetype n = name.size();
    const ushort* units = name.utf16();
    const quint64 nameKey = n == 0
        ? 0
        : (quint64(n) << 48) | (quint64(units[0]) << 32) | (quint64(units[n / 2]) << 16) | quint64(units[n - 1]);
    return qHashMulti(seed, nameKey, id.primaryKey(), id.temporaryKey());
}

} // namespace platform

Q_DECLARE_TYPEINFO(platform::ManagedObjectID, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(platform::ManagedObjectID)
