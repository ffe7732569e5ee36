// The entries waiting for one scan of a kind: adding them, taking them all, and their journal
// parts.
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"

#include <QHash>

// Collects entries under one mutex so that many adds share a single scan: add records an entry and
// says whether its scan must be enqueued, take empties the collection for the scan that starts,
// and journalParts cuts the result into query-sized pieces.
bool QMSyncEntryScanBurst::add(const QMSyncEntryIdentifier& entryID, const std::shared_ptr<platform::Operation>& scan)
{
    std::lock_guard lock(m_mutex);
    if (!m_pendingKeys.contains({ entryID.journalID, entryID.UUID })) {
        m_pendingKeys.insert({ entryID.journalID, entryID.UUID });
        m_pending.append(entryID);
    }
    const std::shared_ptr<platform::Operation> waiting = m_waiting.lock();
    // A scan already executing may have done its take, so it cannot be relied on for this entry.
    if (waiting && !waiting->isExecuting() && !waiting->isFinished() && !waiting->isCancelled())
        return false;
    m_waiting = scan;
    return true;
}

QList<QMSyncEntryIdentifier> QMSyncEntryScanBurst::take()
{
    std::lock_guard lock(m_mutex);
    // Keys and list are emptied together; a key left behind would keep its entry from ever being
    // added again.
    m_pendingKeys.clear();
    return std::exchange(m_pending, {});
}

QList<QMSyncEntryScanBurst::JournalPart> QMSyncEntryScanBurst::journalParts(
    const QList<QMSyncEntryIdentifier>& entryIDs, qsizetype partSize)
{
    QList<QString> journals;
    QHash<QString, QStringList> uuidsByJournal;
    for (const QMSyncEntryIdentifier& entryID : entryIDs) {
        if (!uuidsByJournal.contains(entryID.journalID))
            journals.append(entryID.journalID);
        uuidsByJournal[entryID.journalID].append(entryID.UUID);
    }
    QList<JournalPart> parts;
    for (const QString& journalID : journals) {
        const QStringList& uuids = uuidsByJournal[journalID];
        // With 1,201 UUIDs and parts of 500, start runs 0, 500, 1000 and gives parts of 500, 500
        // and 201.
        for (qsizetype start = 0; start < uuids.size(); start += partSize)
            parts.append({ journalID, uuids.mid(start, partSize) });
    }
    return parts;
}
