#pragma once
// The revision advance: every entry revision the server hands this device
// (an upload reply, a feed record, a fetched entry) ends here. It brings
// the remote entry (what the server holds) to the revision and then the
// local entry, unless the entry changed again locally, holds a newer edit,
// or lost against a later local deletion. Runs synchronously in one
// perform on its context; saving is left to the caller.
//
// An entry moved to another journal here has a new identity; a newer
// revision of the old one (an edit made elsewhere before the move reached
// the server) goes to the moved entry, which then goes up again, unless the
// moved entry holds the later edit. A revision with media cannot be taken
// over (the move gave the media new identifiers): the old identity then
// comes back beside the moved entry, so nothing of either edit is lost.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"
#include "core/sync/Sync/Operations/QMSyncAdjustedEntries.h"
#include "core/sync/Sync/Operations/QMSyncDirtyCheckOperation.h"
#include "core/sync/Sync/Feed/QMSyncFeedPageLookups.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <QString>

#include <memory>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncAdvanceOperation : public QMSyncOperation {
public:
    // Where the revision came from.
    struct Source {
        enum class Kind { upload, individualEntryRequest, feed };
        Kind kind = Kind::feed;
        // Upload only: the entry's change identifier when it was uploaded,
        // and the revision number when the server's outcome was "clean".
        QString casChangeID;
        std::optional<qint64> cleanRevisionID;

        static Source upload(QString casChangeID, std::optional<qint64> cleanRevisionID)
        {
            return { Kind::upload, std::move(casChangeID), cleanRevisionID };
        }
        static Source individualEntryRequest() { return { Kind::individualEntryRequest, {}, std::nullopt }; }
        static Source feed() { return { Kind::feed, {}, std::nullopt }; }

        bool operator==(const Source& other) const
        {
            if (kind != other.kind)
                return false;
            return kind != Kind::upload
                || (casChangeID == other.casChangeID && cleanRevisionID == other.cleanRevisionID);
        }
    };

    enum class RemoteAdvanceResult { didNotComplete, remoteEntryNotFound, updateNotNeeded, updated };
    enum class LocalAdvanceResult {
        didNotComplete,
        remoteEntryNotFound, // never reported by this operation
        remoteJournalNotFound,
        localJournalNotFound,
        dirty,
        ignore,
        updated,
        deleted,
    };
    struct Result {
        RemoteAdvanceResult remote = RemoteAdvanceResult::didNotComplete;
        LocalAdvanceResult local = LocalAdvanceResult::didNotComplete;
        bool operator==(const Result& other) const = default;
    };

    // `journalsProvider`: shared by the advances of one feed page; a new
    // one for the journal when null. `dirtyCheckOperation`: run instead of
    // a check built here. `forceDropLocalState`: apply the revision over
    // local changes.
    QMSyncAdvanceOperation(platform::ManagedObjectContext& context, QMWebRevision revision, const QString& journalID,
        const QString& entryID, Source source, std::shared_ptr<QMCachedJournalsProvider> journalsProvider = nullptr,
        std::shared_ptr<QMSyncDirtyCheckOperation> dirtyCheckOperation = nullptr, bool forceDropLocalState = false);

    // The look-ups of the feed page this revision came in (answers for the
    // entry and the remote entry), set before the advance is enqueued.
    void setFeedPageLookups(std::shared_ptr<QMSyncFeedPageLookups> lookups) { m_pageLookups = std::move(lookups); }
    // The engine's note of entries that only the sync's own adjustment made
    // dirty; set before the advance is enqueued. Without it such an entry
    // counts as changed here like any other.
    void setAdjustedEntries(std::shared_ptr<QMSyncAdjustedEntries> adjusted)
    {
        m_adjustedEntries = std::move(adjusted);
    }

    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }
    const QMWebRevision& revision() const { return m_revision; }
    const Source& source() const { return m_source; }
    bool forceDropLocalState() const { return m_forceDropLocalState; }
    QMCachedSyncEntitiesProvider& lookupCache() const { return *m_lookupCache; }

    // Both halves didNotComplete until the operation has run.
    const Result& result() const { return m_result; }
    // Set when the entry had been moved to another journal here and the
    // revision's content went to it instead: its identity now.
    const std::optional<QMSyncEntryIdentifier>& movedEntryID() const { return m_movedEntryID; }

protected:
    void main() override;

    // The steps main() runs on the context's queue, in this order.
    virtual QMRemoteEntry* findOrCreateRemoteEntry();
    virtual RemoteAdvanceResult advanceRemote(QMRemoteEntry& remoteEntry);
    virtual LocalAdvanceResult advanceLocal(QMEntry* entry, QMRemoteEntry* remoteEntry);

private:
    void updateRemoteMoments(QMRemoteEntry& remoteEntry);
    LocalAdvanceResult deletePurged(QMEntry* entry, QMRemoteEntry* remoteEntry);
    // A revision others made of an identity this device moved away: the
    // verdict once it went to the moved entry, none to go on.
    std::optional<LocalAdvanceResult> followMove(QMRemoteEntry* remoteEntry);
    // The guards' verdict, or none to go on.
    std::optional<LocalAdvanceResult> dirtyCheckVerdict();
    bool localEditIsNewer(QMEntry* entry) const;
    // Dirty only through an earlier advance's adjustment, and this revision
    // brings content to replace it.
    bool onlyAdjustedHere(QMEntry* entry) const;
    bool laterTombstoneBlocksCreation(const QList<QMEntryTombstone*>& tombstones) const;
    QMEntry* createEntry(QMRemoteEntry* remoteEntry);
    // The comments a new entry takes up: those the feed page found, else its own look-up.
    QList<QMEntryComment*> waitingComments();
    void recordUnknownFeatureFlags(QMEntry& entry);
    QMWebEntryUpdateResult applyContent(QMEntry& entry);

    QMSyncEntryIdentifier m_entryID;
    QMWebRevision m_revision;
    Source m_source;
    std::shared_ptr<QMCachedSyncEntitiesProvider> m_lookupCache;
    std::shared_ptr<QMSyncFeedPageLookups> m_pageLookups;
    std::shared_ptr<QMSyncAdjustedEntries> m_adjustedEntries;
    bool m_forceDropLocalState = false;
    std::shared_ptr<QMSyncDirtyCheckOperation> m_dirtyCheckOperation;
    Result m_result;
    std::optional<QMSyncEntryIdentifier> m_movedEntryID;
};

// How the advance reads a dirty-check result: the outcome that ends the
// advance, or none to continue.
QMCORESYNC_TESTING_EXPORT std::optional<QMSyncAdvanceOperation::LocalAdvanceResult> QMSyncAdvanceOutcomeForDirtyCheck(
    const QMSyncDirtyCheckResult& result);
