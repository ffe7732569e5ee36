#pragma once
// A value snapshot of one stored sync request, which the processor queues
// and passes between its queues without touching the store, and the rule
// that picks the handler for it.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandler.h"
#include "core/sync/Sync/Requests/QMSyncRequestKind.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class QMSyncRequest;

struct QMCORESYNC_TESTING_EXPORT SyncTask {
    QMSyncRequestKind requestKind = QMSyncRequestKind::unsupported;
    // The processor finds the request again through it.
    platform::ManagedObjectID requestObjectID {};
    qint64 retryCount = 0;
    std::optional<QString> uniqueCustomID {};
    QDateTime creationDate {};
    SyncRequestMetadata metadata {};

    // The task of `request`, made on the queue of the request's context.
    // Nothing when the payload cannot be read, after logging "[SyncRequestsProcessor]
    // Unsupported SyncRequest of kind <kind>" (sync error level).
    // A request without creation date is dated `now()`.
    static std::optional<SyncTask> make(
        QMSyncRequest& request, const std::function<QDateTime()>& now = &QMClock::currentDateUtc);

    // The handler of the payload record, chosen by the record's type alone
    // (not the stored kind, not the retry count); nothing when none exists.
    std::unique_ptr<SyncRequestHandler> makeHandler(const SyncRequestContext& context) const;
};
