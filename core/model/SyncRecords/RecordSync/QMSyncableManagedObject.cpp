// The record-synced entity base: its remote record, edit date key path, and what saving and
// deletion record for sync.
#include "core/model/SyncRecords/RecordSync/QMSyncableManagedObject.h"

#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>

const QString& QMSyncableManagedObject::remoteRecordKey()
{
    static const QString key = QStringLiteral("remoteRecord");
    return key;
}

QMRemoteRecord* QMSyncableManagedObject::remoteRecord()
{
    // The cast is unchecked, so the relationship must only ever hold QMRemoteRecord objects. An
    // unset relationship gives null.
    return static_cast<QMRemoteRecord*>(objectForKey(remoteRecordKey()));
}

void QMSyncableManagedObject::setRemoteRecord(QMRemoteRecord* record)
{
    // The pointer is wrapped as the base type because a QVariant records the exact pointer type it
    // was made from. A null record is stored as a null pointer of that type, not as an empty
    // variant.
    setValueForKey(remoteRecordKey(), QVariant::fromValue<platform::ManagedObject*>(record));
}

const QString& QMSyncableManagedObject::editDateKeyPath() const
{
    static const QString none;
    return none;
}

void QMSyncableManagedObject::willSave()
{
    QMManagedObject::willSave();
    platform::ManagedObjectContext* context = managedObjectContext();
    const QString& dateKey = editDateKeyPath();
    // The context is tested first because makesAutomatedChanges needs a real one. An object being
    // deleted gets no edit date; prepareForDeletion records its deletion instead.
    if (!context || dateKey.isEmpty() || isDeleted() || makesAutomatedChanges(*context))
        return;
    const QStringList changed = changedKeys();
    // A date set in this save (by the user, the syncer, or an earlier pass)
    // stands; stamping again would change the object on every pass.
    if (changed.contains(dateKey))
        return;
    const QSet<QString> ignored = editDateIgnoredKeys();
    // One key that counts as an edit is enough. If the remote record and a title changed together,
    // the loop passes over the first and stamps the date for the second; if only the remote record
    // changed, it ends without a stamp.
    for (const QString& key : changed) {
        if (key == remoteRecordKey() || ignored.contains(key))
            continue;
        setValueForKey(dateKey, QMClock::currentDateUtc());
        return;
    }
}

void QMSyncableManagedObject::prepareForDeletion()
{
    QMManagedObject::prepareForDeletion();
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return;
    QMRemoteRecord* record = remoteRecord();
    // Without both identifiers no tombstone is left. isEmpty() covers null and empty strings
    // alike, so a record that has a client identifier but no sync identifier yet stops here.
    if (!record || record->clientID().isEmpty() || record->syncID().isEmpty())
        return;
    // The lookup keeps one tombstone per client identifier. When one exists it is left as it is,
    // with its first deletion time.
    if (QMSyncTombstone::tombstoneWithUUID(record->clientID(), *context))
        return;
    // The "nil" text is for the log line only; the tombstone receives the record's kind unchanged,
    // even when it is null.
    const QString kind = record->kind();
    QMSyncEngineLogInfo("Creating tombstone for type %@ with uuid %@", kind.isNull() ? QStringLiteral("nil") : kind,
        record->clientID());
    QMSyncTombstone* tombstone = QMSyncTombstone::insertInManagedObjectContext(context);
    tombstone->setUuid(record->clientID());
    tombstone->setSyncID(record->syncID());
    tombstone->setDeletionRequested(QMClock::currentDateUtc());
    tombstone->setKind(record->kind());
}
