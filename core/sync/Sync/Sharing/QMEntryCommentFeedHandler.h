#pragma once
// The feed handlers of shared-journal comments and reactions: they apply a
// unified-feed item (live, or a deferred row) to the store. Call on the
// managed context's queue; nothing is saved here.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Feed/QMSyncFeedProcessor.h"

class QMCORESYNC_TESTING_EXPORT EntryCommentFeedHandler : public SyncFeedHandler {
public:
    static constexpr QMWebUnifiedEntityKind entityKind = QMWebUnifiedEntityKind::entryComment;

    EntryCommentFeedHandler(const QMWebUnifiedEntity& entity, std::shared_ptr<QMSyncEncrypting> cryptoService,
        platform::ManagedObjectContext& managedContext);

    // Decrypts the item's comment record and stores it: the local comment
    // of the same journal and uuid, else a new one, takes the decrypted
    // record and, when it has no entry yet, the stored entry it names.
    // Fails only with missingJournalEncryptionKey, when the journal's key
    // has not been downloaded (the item can be applied later). A payload
    // that is no comment ("ENTRY COMMENT FEED - Error decoding
    // EntryComment") and any other decryption failure ("ENTRY COMMENT FEED -
    // Error upserting EntryComment: <error>"; plain content for a journal
    // that requires encryption is one) are logged and dropped.
    QMStatus upsert() override;
    // Deletes the local comment of the item's journal whose uuid is the
    // item's external ID. Without journal ID: "ENTRY COMMENT FEED -
    // JournalID for Comment <id> Not Found!" (error); no such comment:
    // "ENTRY COMMENT FEED - Comment cannot be deleted, it's already gone =)"
    // (info).
    void remove() override;

private:
    QMWebUnifiedEntity m_entity;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    platform::ManagedObjectContext& m_managedContext;
};

// Another participant's reaction on a comment: an upsert sets the user's one
// reaction on the stored comment (named by the payload's "id", else the
// item's external ID), a delete removes the reaction of that ID. Problems
// are logged and dropped; nothing here waits for a key.
class QMCORESYNC_TESTING_EXPORT EntryReactionFeedHandler : public SyncFeedHandler {
public:
    static constexpr QMWebUnifiedEntityKind entityKind = QMWebUnifiedEntityKind::entryReaction;

    EntryReactionFeedHandler(const QMWebUnifiedEntity& entity, std::shared_ptr<QMSyncEncrypting> cryptoService,
        platform::ManagedObjectContext& managedContext);
    QMStatus upsert() override;
    void remove() override;

private:
    QMWebUnifiedEntity m_entity;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    platform::ManagedObjectContext& m_managedContext;
};
