// The writers of the comment, reaction and participant requests: each reads
// the identifiers the server knows the object by and inserts its request
// into the caller's context, unsaved.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/Sync/Sharing/QMReactionsController.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

#include <QUuid>

// Returns the temporary ID that also goes into the request, so the caller can hold the same value
// the request carries; nullopt means nothing was inserted. The row is sent only after the caller
// saves: the processor picks it up from a save of a context other than its own, otherwise at its
// next resume.
std::optional<QString> EntryCommentUploadRequest::enqueueUploadRequest(
    QMEntry& entry, const QString& comment, platform::ManagedObjectContext& context)
{
    const QString entryID = entry.uuid();
    // An entry without a journal yields an empty string here, so the one check below covers both
    // cases.
    const QString journalID = entry.journal() ? entry.journal()->syncJournalID() : QString();
    if (entryID.isEmpty() || journalID.isEmpty())
        return std::nullopt;
    // Made anew for each call, so the same text posted twice gives two requests with different
    // IDs.
    const QString temporaryID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The fields are filled by position and are all strings, so a swapped pair would still
    // compile. The order differs between records: journal first here, comment first in the delete
    // request.
    QMSyncRequest::insertRequest(EntryCommentUploadRequest { journalID, entryID, temporaryID, comment }, context);
    return temporaryID;
}

void EntryCommentDeleteRequest::enqueueDeleteRequest(QMEntryComment& comment, platform::ManagedObjectContext& context)
{
    const QString commentID = comment.uuid();
    const QString entryID = comment.entryID();
    const QString journalID = comment.journalID();
    // Returns without a log or a result, so the caller can't tell that no request was made.
    if (commentID.isEmpty() || entryID.isEmpty() || journalID.isEmpty())
        return;
    QMSyncRequest::insertRequest(EntryCommentDeleteRequest { commentID, entryID, journalID }, context);
}

void EntryCommentReactionUploadRequest::enqueueUpsertRequest(
    QMEntryComment& comment, std::optional<UserReactionType> reaction, platform::ManagedObjectContext& context)
{
    const QString journalID = comment.journalID();
    const QString entryID = comment.entryID();
    const QString commentID = comment.uuid();
    if (journalID.isEmpty() || entryID.isEmpty() || commentID.isEmpty()) {
        QMSyncEngineLogError("[EntryCommentReactionUploadRequest] Failure: Missing Identifier!");
        return;
    }
    // An empty reaction still inserts a request, with nullopt in place of the raw value; only a
    // missing identifier prevents one.
    QMSyncRequest::insertRequest(EntryCommentReactionUploadRequest { journalID, entryID, commentID,
                                     reaction ? std::optional(rawValue(*reaction)) : std::nullopt },
        context);
}

// A member of the entities' reactions controller defined here, beside the
// request records it writes.
void QMReactionsController::enqueueReactionSyncRequest(
    QMEntry* entry, std::optional<UserReactionType> type, platform::ManagedObjectContext& context)
{
    // A null entry is accepted: both identifiers come out empty and the check below returns.
    const QString entryID = entry ? entry->uuid() : QString();
    const QString journalID = entry && entry->journal() ? entry->journal()->syncJournalID() : QString();
    if (entryID.isEmpty() || journalID.isEmpty())
        return;
    QMSyncRequest::insertRequest(
        EntryReactionUploadRequest { entryID, journalID, type ? std::optional(rawValue(*type)) : std::nullopt },
        context);
}

// The identifiers come straight from the caller and are not checked for being empty; an absent key
// is passed on as nullopt.
void PendingParticipantApprovalRequest::enqueueRequest(const QString& userID, const QString& journalID,
    const std::optional<QString>& publicKey, platform::ManagedObjectContext& context)
{
    QMSyncRequest::insertRequest(PendingParticipantApprovalRequest { userID, journalID, publicKey }, context);
}

void PendingParticipantDeletionRequest::enqueueRequest(
    const QString& userID, const QString& journalID, platform::ManagedObjectContext& context)
{
    // User first, then journal, as in the approval request.
    QMSyncRequest::insertRequest(PendingParticipantDeletionRequest { userID, journalID }, context);
}
