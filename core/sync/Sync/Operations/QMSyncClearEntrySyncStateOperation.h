#pragma once
// Forgets what the server knows of one entry: its remote entry keeps
// existing but loses its revision and change identifiers, so the entry is
// dirty again and its next upload names no parent revision. Does not save:
// a later QMSyncSaveOperation on the same context writes the change. A
// cancelled operation touches nothing.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

class QMCORESYNC_TESTING_EXPORT QMSyncClearEntrySyncStateOperation : public QMSyncOperation {
public:
    QMSyncClearEntrySyncStateOperation(
        QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context);
    QMSyncClearEntrySyncStateOperation(QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context);

    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }

protected:
    void main() override;

private:
    QMSyncEntryIdentifier m_entryID;
};
