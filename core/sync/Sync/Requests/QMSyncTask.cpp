// A sync request's value snapshot, and choosing the handler for it.
#include "core/sync/Sync/Requests/QMSyncTask.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"

namespace {

// One builder per payload record; std::visit dispatches on the record's
// type, which is the only thing that chooses.
struct HandlerBuilder {
    // The builder is a temporary that lives only for the std::visit call in makeHandler, so a
    // reference to the caller's context is enough here. What a handler needs later has to be
    // passed to its constructor.
    const SyncRequestContext& context;

    std::unique_ptr<SyncRequestHandler> operator()(const NotificationMarkAsReadRequest& record) const
    {
        return std::make_unique<NotificationMarkAsReadHandler>(context.client, record.notificationIDs);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const EntryReactionUploadRequest& record) const
    {
        return std::make_unique<EntryReactionUploadHandler>(context.client, record);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const EntryCommentUploadRequest& record) const
    {
        return std::make_unique<EntryCommentUploadHandler>(
            context.client, context.cryptoService, context.managedContext, record);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const EntryCommentDeleteRequest& record) const
    {
        return std::make_unique<EntryCommentDeleteHandler>(context.client, context.managedContext, record);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const EntryCommentReactionUploadRequest& record) const
    {
        return std::make_unique<EntryCommentReactionUploadHandler>(context.client, context.managedContext, record);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const FetchJournalKeysRequest& record) const
    {
        return std::make_unique<FetchJournalKeysHandler>(context.client, context.cryptoService, record);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const PendingParticipantApprovalRequest& record) const
    {
        // The cast shares ownership with the context's pointer and gives a null pointer when the
        // service is of another type or absent. The handler is built in either case.
        return std::make_unique<ParticipantApprovalRequestHandler>(context.client,
            std::dynamic_pointer_cast<QMSyncCryptoService>(context.cryptoService), context.managedContext,
            record.userID, record.publicKey, record.journalID);
    }
    std::unique_ptr<SyncRequestHandler> operator()(const PendingParticipantDeletionRequest& record) const
    {
        return std::make_unique<ParticipantDeletionRequestHandler>(
            context.client, context.managedContext, record.userID, record.journalID);
    }
};

} // namespace

std::optional<SyncTask> SyncTask::make(QMSyncRequest& request, const std::function<QDateTime()>& now)
{
    // The payload is read first, because without it there is no record to choose a handler by.
    // Nothing else is copied from the request then, and the caller gets nullopt.
    std::optional<SyncRequestMetadata> metadata = request.requestMetadata();
    if (!metadata) {
        // A null kind is replaced by an empty string before it reaches the %@ argument.
        const QString kind = request.kind();
        QMSyncEngineLogError("[SyncRequestsProcessor] Unsupported SyncRequest of kind %@",
            kind.isNull() ? QString(QLatin1String("")) : kind);
        return std::nullopt;
    }
    // Only a null key becomes nullopt. The test is isNull, not isEmpty, so an empty but non-null
    // key is kept as a value.
    const QString uniqueKey = request.uniqueCustomKey();
    const QDateTime created = request.creationDate();
    // Designated initializers must follow the order in which SyncTask declares its fields, so
    // moving a field there means moving it here. now() is called only when the stored date is
    // invalid.
    return SyncTask {
        .requestKind = request.requestKind(),
        .requestObjectID = request.objectID(),
        .retryCount = request.numberOfRetriesValue(),
        .uniqueCustomID = uniqueKey.isNull() ? std::nullopt : std::optional(uniqueKey),
        .creationDate = created.isValid() ? created : now(),
        .metadata = std::move(*metadata),
    };
}

std::unique_ptr<SyncRequestHandler> SyncTask::makeHandler(const SyncRequestContext& context) const
{
    // std::visit needs a matching call operator for each alternative of the variant. A new payload
    // record without one in HandlerBuilder stops the build instead of failing at run time.
    return std::visit(HandlerBuilder { context }, metadata);
}
