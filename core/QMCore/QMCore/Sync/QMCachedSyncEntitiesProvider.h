#pragma once
// The store objects one sync operation needs for one entry — the entry, its
// remote entry, its tombstones and its journal's lookups — each fetched at
// most once for the life of the cache. What a lookup found (or did not
// find) is kept, also when the store changes meanwhile.
//
// One per operation; not shared across threads. Lookups run synchronously
// on the context's queue, so the cache may be used from the operation's
// thread, but only with the context it was made for.

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMCachedJournalsProvider.h"
#include "QMCore/Store/QMCachedEntityProvider.h"
#include "QMCore/Sync/QMSyncIdentifiers.h"
#include "QMCore/SyncRecords/QMEntryTombstone.h"
#include "QMCore/SyncRecords/QMRemoteEntry.h"

#include <QList>

#include <memory>

class QMCachedSyncEntitiesProvider {
public:
    using EntryProvider = QMCachedEntityProvider<QMEntry*, QMSyncEntryIdentifier>;
    using RemoteEntryProvider = QMCachedEntityProvider<QMRemoteEntry*, QMSyncEntryIdentifier>;
    using TombstonesProvider = QMCachedEntityProvider<QList<QMEntryTombstone*>, QMSyncEntryIdentifier>;

    // Reuses the providers given; makes the others on first use (the
    // journals provider at once, for the identifier's journal). `context`
    // must outlive the cache.
    QMCachedSyncEntitiesProvider(QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context,
        std::shared_ptr<EntryProvider> entryProvider = {}, std::shared_ptr<RemoteEntryProvider> remoteEntryProvider = {},
        std::shared_ptr<QMCachedJournalsProvider> journalsProvider = {});
    QMCachedSyncEntitiesProvider(const QMCachedSyncEntitiesProvider&) = delete;
    QMCachedSyncEntitiesProvider& operator=(const QMCachedSyncEntitiesProvider&) = delete;

    platform::ManagedObjectContext& context() const { return m_context; }
    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }

    EntryProvider& entryProvider();
    RemoteEntryProvider& remoteEntryProvider();
    TombstonesProvider& tombstonesProvider();
    QMCachedJournalsProvider& journalsProvider() { return *m_journalsProvider; }
    const std::shared_ptr<QMCachedJournalsProvider>& sharedJournalsProvider() const { return m_journalsProvider; }

    // The lookups with the cache's identifier and context.
    QMEntry* entry();
    QMRemoteEntry* remoteEntry();
    // Empty when the entry has none or the fetch failed.
    QList<QMEntryTombstone*> tombstones();

private:
    platform::ManagedObjectContext& m_context;
    QMSyncEntryIdentifier m_entryID;
    std::shared_ptr<EntryProvider> m_entryProvider;
    std::shared_ptr<RemoteEntryProvider> m_remoteEntryProvider;
    std::shared_ptr<QMCachedJournalsProvider> m_journalsProvider;
    std::shared_ptr<TombstonesProvider> m_tombstonesProvider;
};
