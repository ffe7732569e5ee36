#pragma once
// The entries waiting for one scan of a kind (thumbnail download, media
// download, media upload): each advance that changed an entry adds it, and the scan that
// runs takes every entry added before it started. A burst of advances then
// costs one scan, not one each, and every entry is still scanned after its
// advance, by the first scan to start after the entry was added.
//
// Any thread.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include "platform/dispatch/Operation.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>

class QMCORESYNC_EXPORT QMSyncEntryScanBurst {
public:
    // Adds `entryID`; `scan` is a scan of this burst made for it, not yet
    // enqueued. True when `scan` must be enqueued: no scan of the burst is
    // waiting to start (none was made, or it started, ended or was
    // cancelled). Otherwise the waiting scan takes the entry and `scan` is
    // dropped.
    bool add(const QMSyncEntryIdentifier& entryID, const std::shared_ptr<platform::Operation>& scan);

    // Called by a scan of the burst as it starts: the entries added since
    // the last take, in the order added, each once. Possibly empty (an
    // earlier scan took them).
    QList<QMSyncEntryIdentifier> take();

    // The entries of a take, per journal in the order first seen, each
    // journal's UUIDs cut into parts of at most `partSize`: SQLite's
    // preparing grows with the square of a statement's parameters, so a
    // scan asks for one part at a time.
    struct JournalPart {
        QString journalID;
        QStringList UUIDs;
    };
    static QList<JournalPart> journalParts(const QList<QMSyncEntryIdentifier>& entryIDs, qsizetype partSize = 500);

private:
    std::mutex m_mutex;
    QList<QMSyncEntryIdentifier> m_pending;
    QSet<std::pair<QString, QString>> m_pendingKeys;
    std::weak_ptr<platform::Operation> m_waiting;
};
