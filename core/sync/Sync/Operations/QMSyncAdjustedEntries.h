#pragma once
// The entries whose only change since the server's revision is the sync's
// own adjustment of that revision's content (a record without a date, say),
// with the change identifier the adjustment gave them. Such an entry is
// dirty so that the adjusted content goes up; a later revision of it from
// the server must still be taken, or the device would keep the older
// content and send it over the newer one. A local edit since then gives the
// entry another change identifier, and the note no longer applies.
//
// In memory only, one table per sync engine: after a restart the entry is
// merely dirty, as it would be without the note. Any thread.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include <QHash>
#include <QString>

#include <mutex>

class QMCORESYNC_TESTING_EXPORT QMSyncAdjustedEntries {
public:
    void noteAdjustment(const QMSyncEntryIdentifier& entry, const QString& changeID);
    // True when `changeID` is the one the sync's adjustment gave the entry.
    bool isOnlyAdjusted(const QMSyncEntryIdentifier& entry, const QString& changeID) const;
    void forget(const QMSyncEntryIdentifier& entry);

private:
    static QString key(const QMSyncEntryIdentifier& entry);

    mutable std::mutex m_mutex;
    QHash<QString, QString> m_changeIDs;
};
