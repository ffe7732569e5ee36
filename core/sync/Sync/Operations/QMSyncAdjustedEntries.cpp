// The entries changed only by the sync's own adjustment: noting, checking and forgetting them by
// change identifier.
#include "core/sync/Sync/Operations/QMSyncAdjustedEntries.h"

QString QMSyncAdjustedEntries::key(const QMSyncEntryIdentifier& entry)
{
    return entry.journalID + u'/' + entry.UUID;
}

void QMSyncAdjustedEntries::noteAdjustment(const QMSyncEntryIdentifier& entry, const QString& changeID)
{
    std::lock_guard lock(m_mutex);
    m_changeIDs.insert(key(entry), changeID);
}

bool QMSyncAdjustedEntries::isOnlyAdjusted(const QMSyncEntryIdentifier& entry, const QString& changeID) const
{
    if (changeID.isEmpty())
        return false;
    std::lock_guard lock(m_mutex);
    return m_changeIDs.value(key(entry)) == changeID;
}

void QMSyncAdjustedEntries::forget(const QMSyncEntryIdentifier& entry)
{
    std::lock_guard lock(m_mutex);
    m_changeIDs.remove(key(entry));
}
