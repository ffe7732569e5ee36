#include "QMCore/Sync/QMSyncRequestHandlers.h"

#include "QMCore/Sync/QMSyncError.h"

QMError QMSyncRequestHandlerNotAvailableError() { return QMSyncErrorMake(QMSyncError::unavailable); }

QMStatus NotificationMarkAsReadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryReactionUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentDeleteHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus EntryCommentReactionUploadHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus FetchJournalKeysHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus ParticipantApprovalRequestHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
QMStatus ParticipantDeletionRequestHandler::process() { return QMSyncRequestHandlerNotAvailableError(); }
