#pragma once
// The store objects one sync operation needs for one entry identifier —
// the entry, its remote entry, its tombstones, and through the journals
// provider the journal, the remote journal and the Trash journal — each
// fetched at most once and remembered, found or not, for the life of the
// cache (a fetch that fails counts as not found). Objects an operation
// creates itself are entered with setEntry()/setRemoteEntry().
//
// Used by one operation at a time on the sync queue, and only with the
// context it was made for; lookups run on that context's queue, waiting.

#include "qmcoresync_export.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMCachedJournalsProvider.h"
#include "core/model/Store/QMCachedEntityProvider.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

#include <memory>
#include <optional>

class QMEntryComment;

class QMCORESYNC_TESTING_EXPORT QMCachedSyncEntitiesProvider {
public:
    using EntryProvider = QMCachedEntityProvider<QMEntry*, QMSyncEntryIdentifier>;
    using RemoteEntryProvider = QMCachedEntityProvider<QMRemoteEntry*, QMSyncEntryIdentifier>;
    using TombstonesProvider = QMCachedEntityProvider<QList<QMEntryTombstone*>, QMSyncEntryIdentifier>;

    // Providers given here are reused; the others are made on first use.
    // Without a journals provider one is made for the identifier's journal.
    // `context` must outlive the cache.
    QMCachedSyncEntitiesProvider(QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context,
        std::shared_ptr<EntryProvider> entryProvider = nullptr,
        std::shared_ptr<RemoteEntryProvider> remoteEntryProvider = nullptr,
        std::shared_ptr<QMCachedJournalsProvider> journalsProvider = nullptr);
    QMCachedSyncEntitiesProvider(const QMCachedSyncEntitiesProvider&) = delete;
    QMCachedSyncEntitiesProvider& operator=(const QMCachedSyncEntitiesProvider&) = delete;

    platform::ManagedObjectContext& context() const { return m_context; }
    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }

    EntryProvider& entryProvider();
    RemoteEntryProvider& remoteEntryProvider();
    TombstonesProvider& tombstonesProvider();
    QMCachedJournalsProvider& journalsProvider() { return *m_journalsProvider; }
    const std::shared_ptr<QMCachedJournalsProvider>& sharedJournalsProvider() const { return m_journalsProvider; }

    // The lookups by the cache's identifier; null when not found.
    QMEntry* entry();
    QMRemoteEntry* remoteEntry();
    // Possibly empty.
    QList<QMEntryTombstone*> tombstones();
    QMJournal* journal();
    QMRemoteJournal* remoteJournal();
    QMJournal* trashJournal();

    // Records an object the caller made as found (null: not found).
    void setEntry(QMEntry* entry);
    void setRemoteEntry(QMRemoteEntry* remoteEntry);

    // The comments not deleted that name the identifier, waiting for its
    // entry, when a look-up for many identifiers found them; none: not
    // looked up.
    const std::optional<QList<QMEntryComment*>>& waitingComments() const { return m_waitingComments; }
    void setWaitingComments(QList<QMEntryComment*> comments) { m_waitingComments = std::move(comments); }

private:
    platform::ManagedObjectContext& m_context;
    QMSyncEntryIdentifier m_entryID;
    std::shared_ptr<EntryProvider> m_entryProvider;
    std::shared_ptr<RemoteEntryProvider> m_remoteEntryProvider;
    std::shared_ptr<TombstonesProvider> m_tombstonesProvider;
    std::shared_ptr<QMCachedJournalsProvider> m_journalsProvider;
    std::optional<QList<QMEntryComment*>> m_waitingComments;
};
