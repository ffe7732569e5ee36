#pragma once
// Deletes one entry on the server for good: the dirty check's answer for an
// entry the user removed permanently. The server call arrives with
// permanent deletion; until then the operation does nothing, so the entry
// keeps its local state and is found again by a later dirty check.

#include "QMCore/Sync/QMSyncIdentifiers.h"
#include "QMCore/Sync/QMSyncOperation.h"
#include "QMCore/WebClient/QMWebSession.h"

#include <memory>

class QMSyncPermanentDeletionOperation : public QMSyncOperation {
public:
    QMSyncPermanentDeletionOperation(
        QMWebSession session, QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context);

    const QMWebSession& session() const { return m_session; }
    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }

protected:
    void main() override;

private:
    QMWebSession m_session;
    QMSyncEntryIdentifier m_entryID;
};
