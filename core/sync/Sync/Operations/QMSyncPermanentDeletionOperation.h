#pragma once
// Deletes one entry on the server for good, then drops what this device
// kept of it for sync: the dirty check's answer for an entry deleted here
// whose deletion the server has not taken yet.
//
// Asynchronous: main() sends the deletion and returns; the operation
// finishes when the reply is in. On success the entry's tombstones and its
// remote entry are deleted and the context saved; on failure nothing
// changes here, so a later dirty check asks again. A cancelled operation
// that had not started sends nothing.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <atomic>
#include <memory>

class QMCORESYNC_TESTING_EXPORT QMSyncPermanentDeletionOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncPermanentDeletionOperation(
        QMWebSession session, QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context);

    const QMWebSession& session() const { return m_session; }
    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }
    // Whether the server took the deletion; read once finished.
    bool deleted() const { return m_deleted; }
    const char* typeName() const override { return "QMSyncPermanentDeletionOperation"; }

protected:
    void main() override;

private:
    void dropLocalState();

    QMWebSession m_session;
    QMSyncEntryIdentifier m_entryID;
    std::atomic<bool> m_deleted = false;
};
