// The unified-feed handlers that upsert and remove comments and reactions.
#include "core/sync/Sync/Sharing/QMEntryCommentFeedHandler.h"

#include "core/sync/Sync/Sharing/EntryCommentsRefresh.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMWebEntryCommentReaction.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Applies a single unified-feed item to the store, as an upsert or a removal. Comments are
// decrypted and then stored through EntryCommentsRefresh, while reactions are written field by
// field without decryption. An error status is returned just for a missing journal key; other
// problems are logged and end in a success status, so the item counts as handled. A reaction can
// be stored only after its comment. The context is held by reference and must outlive the handler.
EntryCommentFeedHandler::EntryCommentFeedHandler(const QMWebUnifiedEntity& entity,
    std::shared_ptr<QMSyncEncrypting> cryptoService, platform::ManagedObjectContext& managedContext)
    : m_entity(entity)
    , m_cryptoService(std::move(cryptoService))
    , m_managedContext(managedContext)
{
}

QMStatus EntryCommentFeedHandler::upsert()
{
    const std::optional<QMWebEntryComment> record = m_entity.decodedPayload<QMWebEntryComment>();
    if (!record) {
        QMSyncEngineLogError("ENTRY COMMENT FEED - Error decoding EntryComment");
        return {};
    }
    if (!m_cryptoService) {
        QMSyncEngineLogError("ENTRY COMMENT FEED - Error upserting EntryComment: %@",
            QMSyncErrorMake(QMSyncError::undefinedClientError).description());
        return {};
    }
    // The record is decrypted before the store is touched, so a failure leaves no half-filled
    // comment behind.
    QMResult<QMWebEntryComment> decrypted = m_cryptoService->decryptedEntryComment(*record);
    if (!decrypted) {
        // This error is singled out before the log line below, so an item that merely waits for
        // its key is reported to the caller and not logged here as a failure.
        if (QMSyncErrorIs(decrypted.error(), QMSyncError::journalKeyNotDownloaded))
            return SyncFeedErrorMake(SyncFeedError::missingJournalEncryptionKey);
        QMSyncEngineLogError("ENTRY COMMENT FEED - Error upserting EntryComment: %@", decrypted.error().description());
        return {};
    }

    EntryCommentsRefresh::storeDecryptedComment(*decrypted, m_managedContext);
    return {};
}

void EntryCommentFeedHandler::remove()
{
    // Comments are looked up by journal ID and uuid together, so the external ID alone is not
    // enough to find one.
    if (!m_entity.journalID) {
        QMSyncEngineLogError("ENTRY COMMENT FEED - JournalID for Comment %@ Not Found!", m_entity.externalID);
        return;
    }
    if (QMEntryComment* comment
        = QMEntryComment::fetchComment(*m_entity.journalID, m_entity.externalID, m_managedContext)) {
        m_managedContext.deleteObject(comment);
        return;
    }
    QMSyncEngineLogInfo("ENTRY COMMENT FEED - Comment cannot be deleted, it's already gone =)");
}

EntryReactionFeedHandler::EntryReactionFeedHandler(const QMWebUnifiedEntity& entity,
    std::shared_ptr<QMSyncEncrypting> cryptoService, platform::ManagedObjectContext& managedContext)
    : m_entity(entity)
    , m_cryptoService(std::move(cryptoService))
    , m_managedContext(managedContext)
{
}

// Finds the comment first, then the user's reaction on it, and changes only what differs. Each
// missing piece ends the work with a log line and a success status, before anything is inserted.
QMStatus EntryReactionFeedHandler::upsert()
{
    const std::optional<QMWebEntryCommentReaction> record = m_entity.decodedPayload<QMWebEntryCommentReaction>();
    if (!record) {
        QMSyncEngineLogError("REACTION FEED - Error decoding Entry Comment");
        return {};
    }
    if (!m_entity.journalID || !record->commentID) {
        QMSyncEngineLogError("REACTION FEED - Identifiers for Reaction %@ Not Found!", m_entity.externalID);
        return {};
    }
    QMEntryComment* comment = QMEntryComment::fetchComment(*m_entity.journalID, *record->commentID, m_managedContext);
    // The reaction is dropped, not kept for later, when its comment is not in the store.
    if (!comment) {
        QMSyncEngineLogError("REACTION FEED - Cannot locate comment %@.%@", *m_entity.journalID, *record->commentID);
        return {};
    }
    // A user has one reaction per comment: a later one replaces it.
    QMEntryCommentReaction* reaction = QMEntryComment::firstReaction(comment->reactions(), record->userID);
    // The search is by user within this comment's reactions, not by reaction ID. A reaction that
    // arrives under a new ID therefore updates the user's existing object and gives it that ID.
    if (!reaction)
        reaction = QMEntryCommentReaction::insertInManagedObjectContext(&m_managedContext);
    // The payload's own ID wins. Without one, an item with external ID "r7" is stored as "r7", the
    // ID that remove() would look for.
    const QString reactionID = record->reactionID.value_or(m_entity.externalID);
    // Each setter runs only when the value differs, so applying the same item twice makes no
    // further change to the reaction.
    if (reaction->reactionID() != reactionID)
        reaction->setReactionID(reactionID);
    if (reaction->reactionName() != record->reaction)
        reaction->setReactionName(record->reaction);
    if (reaction->userID() != record->userID)
        reaction->setUserID(record->userID);
    if (reaction->comment() != comment)
        reaction->setComment(comment);
    return {};
}

// Needs neither the journal ID nor the comment, because the reaction is found by the item's
// external ID alone. A reaction that is already gone is only noted as information.
void EntryReactionFeedHandler::remove()
{
    if (QMEntryCommentReaction* reaction
        = QMEntryCommentReaction::fetchCommentReaction(m_entity.externalID, m_managedContext)) {
        m_managedContext.deleteObject(reaction);
        return;
    }
    QMSyncEngineLogInfo("REACTION FEED - Deletion Failed: Reaction Not Found!");
}
