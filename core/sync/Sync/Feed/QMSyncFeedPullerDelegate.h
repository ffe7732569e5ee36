#pragma once
// What the feed puller tells its owner, the sync engine, and the puller's
// status.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QMSyncFeedPuller;

enum class QMSyncFeedPullerStatus {
    // Started; no pull was queued at the last status update.
    idle = 0,
    // Started; pulls are queued or running.
    active = 1,
    // Not started, or stopped.
    suspended = 2,
};

// "Idle", "Active", "Suspended".
QMCORESYNC_TESTING_EXPORT QString QMSyncFeedPullerStatusDescription(QMSyncFeedPullerStatus status);

class QMCORESYNC_TESTING_EXPORT QMSyncFeedPullerDelegate {
public:
    // Called with the page's last cursor once the page has been applied and
    // saved; until then the journal is not pulled again.
    using PageCompletion = std::function<void(qint64 cursor)>;

    virtual ~QMSyncFeedPullerDelegate() = default;

    // The puller turned from idle to active. Any thread, no puller lock held.
    virtual void feedPullerDidBecomeActive(QMSyncFeedPuller& puller) = 0;
    // One page of the journal's feed, in feed order; never empty, and its
    // last record carries a cursor. Called on the pull's delegate queue, one
    // page of a journal at a time, no puller lock held.
    virtual void feedPullerDidReceive(QMSyncFeedPuller& puller, const QMSyncFeedParser::Records& records,
        const QString& journalID, PageCompletion completion)
        = 0;
    // A forced update of the managed set (a save) found these new journals.
    // Called on the puller's context queue.
    virtual void feedPullerDidAddJournals(QMSyncFeedPuller& puller, const QSet<QString>& journalIDs) = 0;
    // The request queue has drained; the errors of the failed pulls since
    // the last report, possibly none. Called on a pull's thread while the
    // puller holds the lock of its active pulls: do not wait here for the
    // puller's queues.
    virtual void feedPullerDidFinishWithErrors(QMSyncFeedPuller& puller, const QList<QMError>& errors) = 0;
};
