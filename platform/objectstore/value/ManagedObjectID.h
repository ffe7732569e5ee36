#pragma once
// The identity of one object in a store: its concrete entity and its primary
// key, or a temporary key for an object inserted but not yet saved. IDs are
// plain values; two IDs are equal when they name the same object.
// Permanent IDs handed out by a store coordinator also carry the identifier
// (UUID text) of the store holding the row; IDs made without one (an empty
// store identifier) name a row of whichever single store they are used with.

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

namespace platform {

class ManagedObjectID {
public:
    ManagedObjectID() = default;

    // The ID of a saved row: primaryKey is its Z_PK (> 0).
    static ManagedObjectID permanent(const QString& entityName, qint64 primaryKey,
                                     const QString& storeIdentifier = {});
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

    bool operator==(const ManagedObjectID& other) const = default;
    bool operator<(const ManagedObjectID& other) const;

private:
    QString m_entityName;
    qint64 m_primaryKey = 0;
    quint64 m_temporaryKey = 0;
    QString m_storeIdentifier;
};

inline size_t qHash(const ManagedObjectID& id, size_t seed = 0)
{
    // The store identifier (a long UUID text, nearly always the same one)
    // is left out: equal IDs still hash equally, and lookups stay cheap.
    return qHashMulti(seed, id.entityName(), id.primaryKey(), id.temporaryKey());
}

} // namespace platform

Q_DECLARE_TYPEINFO(platform::ManagedObjectID, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(platform::ManagedObjectID)
