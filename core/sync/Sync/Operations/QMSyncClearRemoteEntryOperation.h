#pragma once
// Deletes the remote entry record of one entry from the engine's context,
// when there is one. Does not save: a later QMSyncSaveOperation on the same
// context writes the change. A cancelled operation touches nothing.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

class QMCORESYNC_TESTING_EXPORT QMSyncClearRemoteEntryOperation : public QMSyncOperation {
public:
    QMSyncClearRemoteEntryOperation(
        QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context);
    QMSyncClearRemoteEntryOperation(QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context);

    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }

protected:
    void main() override;

private:
    QMSyncEntryIdentifier m_entryID;
};
