/*
 * Reads and writes the link to the remote record through key-value access, with both accessors
 * sharing remoteRecordKey so that they cannot drift apart.
 */
#include "QMCore/SyncRecords/QMSyncableManagedObject.h"

#include "QMCore/SyncRecords/QMRemoteRecord.h"

const QString& QMSyncableManagedObject::remoteRecordKey()
{
    static const QString key = QStringLiteral("remoteRecord");
    return key;
}

QMRemoteRecord* QMSyncableManagedObject::remoteRecord()
{
    return static_cast<QMRemoteRecord*>(objectForKey(remoteRecordKey()));
}

void QMSyncableManagedObject::setRemoteRecord(QMRemoteRecord* record)
{
    // The pointer is wrapped as its base type, platform::ManagedObject*, because QVariant records
    // the exact pointer type it is given.
    setValueForKey(remoteRecordKey(), QVariant::fromValue<platform::ManagedObject*>(record));
}
