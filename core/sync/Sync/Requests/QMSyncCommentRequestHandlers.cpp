// The handlers of comments and reactions: entry reactions, new and deleted
// comments and reactions on comments. Every failed step is logged with the
// handler's "Sync with Error" line and returned unchanged.

#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Carries out queued comment and reaction requests against the web client, then brings the local
// store into line where that is needed. Each process() first checks what it depends on, makes the
// remote call next and touches local objects only after that call succeeded, so a refused request
// leaves them as they were. The failure helpers log an error and hand it back, which lets a step
// end the handler in a single return. Only the comment upload saves the context itself; comment
// deletion and comment reactions leave their changes pending in it, and entry reactions have no
// local step.
QMError commentFailure(const QMError& error)
{
    QMSyncEngineLogError("ENTRY COMMENT - Sync with Error: %@", error.localizedDescription());
    return error;
}

QMError reactionFailure(const QMError& error)
{
    QMSyncEngineLogError("ENTRY REACTION - Sync with Error: %@", error.localizedDescription());
    return error;
}

QMError commentReactionFailure(const QMError& error)
{
    QMSyncEngineLogError("ENTRY COMMENT REACTION - Sync with Error: %@", error.localizedDescription());
    return error;
}

} // namespace

// One request type covers both directions: a reaction that is present is upserted, an absent one
// means the user's reaction is to be removed.
QMStatus EntryReactionUploadHandler::process()
{
    if (!m_client)
        return reactionFailure(QMSyncRequestHandlerMissingClientError());
    const EntryReactionUploadRequest& r = m_request;
    if (r.reaction) {
        if (QMStatus sent = m_client->addEntryReaction(r.journalID, r.entryID, *r.reaction); !sent)
            return reactionFailure(sent.error());
        QMSyncEngineLogInfo(
            "ENTRY REACTION - Successfully upserted reaction %@.%@: %@", r.journalID, r.entryID, *r.reaction);
        return {};
    }
    if (QMStatus sent = m_client->deleteEntryReaction(r.journalID, r.entryID); !sent)
        return reactionFailure(sent.error());
    QMSyncEngineLogInfo("ENTRY REACTION - Successfully removed reaction %@.%@", r.journalID, r.entryID);
    return {};
}

// Encrypts the comment for its journal, posts it, then decrypts the server's reply and writes that
// reply to the local comment. The reply is used rather than the request because it carries the
// uuid the server knows the comment by.
QMStatus EntryCommentUploadHandler::process()
{
    if (!m_client)
        return commentFailure(QMSyncRequestHandlerMissingClientError());
    // Unlike in the other handlers the context is required here. Both are checked before the post,
    // so that nothing reaches the server when its reply could not be decrypted or stored.
    if (!m_cryptoService || !m_managedContext)
        return commentFailure(QMSyncErrorMake(QMSyncError::undefinedClientError));
    const EntryCommentUploadRequest& r = m_request;
    QMResult<QByteArray> content = m_cryptoService->encryptedEntryComment(r.comment, r.journalID);
    if (!content)
        return commentFailure(content.error());
    QMResult<QMWebEntryComment> posted = m_client->postEntryComment(r.journalID, r.entryID, *content);
    if (!posted)
        return commentFailure(posted.error());
    QMSyncEngineLogInfo(
        "ENTRY COMMENT - Successfully uploaded Entry Comment %@.%@.%@", r.journalID, r.entryID, posted->uuid);
    // The reply holds encrypted content just as the request did, so it has to be decrypted before
    // it can be applied locally.
    QMResult<QMWebEntryComment> decrypted = m_cryptoService->decryptedEntryComment(*posted);
    if (!decrypted)
        return commentFailure(decrypted.error());

    // The server's comment may have come through the feed already; else it
    // takes the place of the provisional one, which carries the temporary ID.
    platform::ManagedObjectContext& context = *m_managedContext;
    // Starts as success and is set only by a save, so a block that finds nothing to save counts as
    // success. It is captured by reference, which works because performAndWait returns only after
    // the block has ended.
    QMStatus saved;
    context.performAndWait([&] {
        // The order of the two lookups matters. With temporary ID T and server uuid S, a row S is
        // used if there is one; only otherwise is row T looked for, and only when both are missing
        // is a new row inserted.
        QMEntryComment* comment = QMEntryComment::fetchComment(decrypted->journalID, decrypted->uuid, context);
        if (!comment)
            comment = QMEntryComment::fetchComment(decrypted->journalID, r.temporaryID, context);
        // An existing row is refreshed before the reply is applied, so the reply does not land on
        // an outdated copy. A newly inserted row has no stored state to refresh from.
        if (comment)
            context.refreshObject(comment, true);
        else
            comment = QMEntryComment::insertInManagedObjectContext(&context);
        decrypted->applyToEntryComment(*comment);
        if (context.hasChanges())
            saved = context.save();
    });
    if (!saved)
        return commentFailure(saved.error());
    QMSyncEngineLogVerbose(
        "ENTRY COMMENT - Successfully updated Local EntryComment %@.%@.%@", r.journalID, r.entryID, posted->uuid);
    return {};
}

// Deletes on the server first and locally second, so a comment the server refused to delete stays
// visible in the local store.
QMStatus EntryCommentDeleteHandler::process()
{
    if (!m_client)
        return commentFailure(QMSyncRequestHandlerMissingClientError());
    const EntryCommentDeleteRequest& r = m_request;
    if (QMStatus deleted = m_client->deleteEntryComment(r.journalID, r.entryID, r.commentID); !deleted)
        return commentFailure(deleted.error());
    QMSyncEngineLogInfo(
        "ENTRY COMMENT - Successfully deleted Remote Entry Comment %@.%@.%@", r.journalID, r.entryID, r.commentID);
    // The context is optional here: without one the request counts as done once the server has
    // deleted the comment.
    if (!m_managedContext)
        return {};
    // Not saved here: the processor's removal of the request saves it.
    platform::ManagedObjectContext& context = *m_managedContext;
    context.performAndWait([&] {
        // A comment that is not found locally is no error, since the wanted state is reached
        // already.
        if (QMEntryComment* comment = QMEntryComment::fetchComment(r.journalID, r.commentID, context)) {
            context.deleteObject(comment);
            QMSyncEngineLogVerbose("ENTRY COMMENT - Successfully deleted Local Entry Comment %@.%@.%@", r.journalID,
                r.entryID, r.commentID);
        }
    });
    return {};
}

// Removes or upserts the user's reaction on a comment. Removal ends after the remote call and
// changes nothing locally; an upsert goes on to copy the server's reply into the existing local
// reaction.
QMStatus EntryCommentReactionUploadHandler::process()
{
    if (!m_client)
        return commentReactionFailure(QMSyncRequestHandlerMissingClientError());
    const EntryCommentReactionUploadRequest& r = m_request;
    if (!r.reaction) {
        if (QMStatus deleted = m_client->deleteCommentReaction(r.journalID, r.entryID, r.commentID); !deleted)
            return commentReactionFailure(deleted.error());
        QMSyncEngineLogInfo(
            "ENTRY COMMENT REACTION - Successfully removed reaction %@.%@.%@", r.journalID, r.entryID, r.commentID);
        return {};
    }
    QMResult<QMWebEntryCommentReaction> reply
        = m_client->addCommentReaction(r.journalID, r.entryID, r.commentID, *r.reaction);
    if (!reply)
        return commentReactionFailure(reply.error());

    // The comment controller made the local reaction; the reply only names
    // it. Not saved here: the processor's removal of the request saves it.
    if (m_managedContext) {
        platform::ManagedObjectContext& context = *m_managedContext;
        // The returns inside this block leave only the block. A missing comment or reaction is
        // therefore logged, but process() still succeeds, because the server has accepted the
        // reaction by then.
        context.performAndWait([&] {
            QMEntryComment* comment = QMEntryComment::fetchComment(r.journalID, r.commentID, context);
            if (!comment) {
                QMSyncEngineLogError(
                    "ENTRY COMMENT REACTION - Upsert Failed to locate Comment with ID %@.%@", r.journalID, r.commentID);
                return;
            }
            // This long-lived context may still hold the comment as it was
            // before the user's latest change to its reactions.
            context.refreshObject(comment, true);
            // Looked up by the user ID in the reply, and only after the refresh, since the
            // reactions of an outdated comment might lack the one wanted here.
            QMEntryCommentReaction* reaction = QMEntryComment::firstReaction(comment->reactions(), reply->userID);
            if (!reaction) {
                QMSyncEngineLogError(
                    "ENTRY COMMENT REACTION - Upsert Failed to locate Reaction by UserID %@", reply->userID);
                return;
            }
            // Each field is written only when it differs, so a reply that matches the local
            // reaction leaves the object unmodified. A reply without a reaction ID keeps the local
            // ID.
            if (reply->reactionID && reaction->reactionID() != *reply->reactionID)
                reaction->setReactionID(*reply->reactionID);
            if (reaction->reactionName() != reply->reaction)
                reaction->setReactionName(reply->reaction);
            if (reaction->userID() != reply->userID)
                reaction->setUserID(reply->userID);
        });
    }
    QMSyncEngineLogInfo("ENTRY COMMENT REACTION - Successfully upserted reaction %@.%@.%@: %@", r.journalID, r.entryID,
        r.commentID, *r.reaction);
    return {};
}
