#include "QMCore/Sync/QMSyncPermanentDeletionOperation.h"

QMSyncPermanentDeletionOperation::QMSyncPermanentDeletionOperation(
    QMWebSession session, QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context)
    : QMSyncOperation(std::move(context))
    , m_session(std::move(session))
    , m_entryID(std::move(entryID))
{
}

void QMSyncPermanentDeletionOperation::main() { }
