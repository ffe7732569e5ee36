#include "QMCore/Sync/QMSyncUnfulfillPromiseOperation.h"

QMSyncUnfulfillPromiseOperation::QMSyncUnfulfillPromiseOperation(
    QMWebSession session, QMSyncEntryIdentifier entryID, QString momentID)
    : m_session(std::move(session))
    , m_entryID(std::move(entryID))
    , m_momentID(std::move(momentID))
{
}

void QMSyncUnfulfillPromiseOperation::main() { }
