#include "QMCore/Sync/QMSyncRequestHandlers.h"

#include "QMCore/SyncRecords/QMSyncError.h"
#include "QMCore/SyncRecords/QMSyncLog.h"
#include "QMCore/Sync/QMSyncRequest.h"

QMError QMSyncRequestHandlerNotAvailableError() { return QMSyncErrorMake(QMSyncError::unavailable); }

QMStatus NotificationMarkAsReadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryReactionUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentDeleteHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentReactionUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus FetchJournalKeysHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus ParticipantApprovalRequestHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus ParticipantDeletionRequestHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }

void FetchJournalKeysHandler::enqueueRequest(const QString& journalID, platform::ManagedObjectContext& context)
{
    for (QMSyncRequest* existing : QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, context)) {
        const std::optional<FetchJournalKeysRequest> record = existing->decodeMetadata<FetchJournalKeysRequest>();
        if (record && record->journalID == journalID) {
            QMSyncEngineLogDebug(
                "Skipping adding a reqeust to fetch keys for %@, because such a request already exists", journalID);
            return;
        }
    }
    QMSyncEngineLogInfo("Adding request to fetch keys for journal %@", journalID);
    QMSyncRequest::insertRequest(FetchJournalKeysRequest { journalID }, context);
}
