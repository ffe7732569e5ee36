#include "QMCore/Sync/QMSyncEntryScanBurst.h"

bool QMSyncEntryScanBurst::add(const QMSyncEntryIdentifier& entryID, const std::shared_ptr<platform::Operation>& scan)
{
    std::lock_guard lock(m_mutex);
    if (!m_pendingKeys.contains({ entryID.journalID, entryID.UUID })) {
        m_pendingKeys.insert({ entryID.journalID, entryID.UUID });
        m_pending.append(entryID);
    }
    const std::shared_ptr<platform::Operation> waiting = m_waiting.lock();
    if (waiting && !waiting->isExecuting() && !waiting->isFinished() && !waiting->isCancelled())
        return false;
    m_waiting = scan;
    return true;
}

QList<QMSyncEntryIdentifier> QMSyncEntryScanBurst::take()
{
    std::lock_guard lock(m_mutex);
    m_pendingKeys.clear();
    return std::exchange(m_pending, {});
}
