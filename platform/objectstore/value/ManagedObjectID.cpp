// Object IDs: permanent and temporary ones, their description and ordering.
#include "platform/objectstore/value/ManagedObjectID.h"

#include <atomic>
#include <tuple>

namespace platform {

// Makes object IDs of two sorts and gives both a printed form and one ordering. A permanent ID
// carries the caller's key and store, a temporary one a number drawn from a counter shared by the
// whole process.
ManagedObjectID ManagedObjectID::permanent(const QString& entityName, qint64 primaryKey, const QString& storeIdentifier)
{
    ManagedObjectID id;
    id.m_entityName = entityName;
    id.m_primaryKey = primaryKey;
    id.m_storeIdentifier = storeIdentifier;
    return id;
}

ManagedObjectID ManagedObjectID::temporary(const QString& entityName)
{
    // Atomic, so threads creating IDs at once still draw different numbers.
    static std::atomic<quint64> next { 1 };
    ManagedObjectID id;
    id.m_entityName = entityName;
    id.m_temporaryKey = next.fetch_add(1);
    return id;
}

QString ManagedObjectID::description() const
{
    if (isTemporaryID())
        return QStringLiteral("%1/t%2").arg(m_entityName).arg(m_temporaryKey);
    return QStringLiteral("%1/p%2").arg(m_entityName).arg(m_primaryKey);
}

bool ManagedObjectID::operator<(const ManagedObjectID& other) const
{
    // Store decides first, then entity name, then the keys as numbers: p9 sorts before p10.
    return std::tie(m_storeIdentifier, m_entityName, m_primaryKey, m_temporaryKey)
        < std::tie(other.m_storeIdentifier, other.m_entityName, other.m_primaryKey, other.m_temporaryKey);
}

} // namespace platform
