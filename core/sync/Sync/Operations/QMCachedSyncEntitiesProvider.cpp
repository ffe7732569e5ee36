// The cached store objects of one entry identifier for a sync operation: entry, remote entry,
// tombstones and journals.
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"

// Answers look-ups for one entry identifier through caching providers. Those for the entry, remote
// entry and tombstones are made on first use unless the caller passed one in, while the journals
// provider exists from construction on. The getters flatten a provider's optional answer to null
// or an empty list, so a failed fetch and a missing object look the same to callers. The setters
// replace a cached answer, so that an operation sees the object it has just inserted. The default
// journals provider is built from the identifier member, which must therefore stay declared before
// it.
QMCachedSyncEntitiesProvider::QMCachedSyncEntitiesProvider(QMSyncEntryIdentifier entryID,
    platform::ManagedObjectContext& context, std::shared_ptr<EntryProvider> entryProvider,
    std::shared_ptr<RemoteEntryProvider> remoteEntryProvider,
    std::shared_ptr<QMCachedJournalsProvider> journalsProvider)
    : m_context(context)
    , m_entryID(std::move(entryID))
    , m_entryProvider(std::move(entryProvider))
    , m_remoteEntryProvider(std::move(remoteEntryProvider))
    , m_journalsProvider(journalsProvider ? std::move(journalsProvider)
                                          : std::make_shared<QMCachedJournalsProvider>(context, m_entryID.journalID))
{
}

QMCachedSyncEntitiesProvider::EntryProvider& QMCachedSyncEntitiesProvider::entryProvider()
{
    // The look-up captures nothing and gets identifier and context as arguments, so the provider
    // holds no pointer back to this cache.
    if (!m_entryProvider) {
        m_entryProvider = std::make_shared<EntryProvider>(
            [](const QMSyncEntryIdentifier& id, platform::ManagedObjectContext& context) -> std::optional<QMEntry*> {
                return QMEntryQueries::entryForUUID(id.UUID, id.journalID, context);
            });
    }
    return *m_entryProvider;
}

QMCachedSyncEntitiesProvider::RemoteEntryProvider& QMCachedSyncEntitiesProvider::remoteEntryProvider()
{
    if (!m_remoteEntryProvider) {
        m_remoteEntryProvider = std::make_shared<RemoteEntryProvider>(
            [](const QMSyncEntryIdentifier& id,
                platform::ManagedObjectContext& context) -> std::optional<QMRemoteEntry*> {
                return QMRemoteEntry::entryWithUUID(id.UUID, id.journalID, context);
            });
    }
    return *m_remoteEntryProvider;
}

QMCachedSyncEntitiesProvider::TombstonesProvider& QMCachedSyncEntitiesProvider::tombstonesProvider()
{
    if (!m_tombstonesProvider) {
        m_tombstonesProvider = std::make_shared<TombstonesProvider>(
            [](const QMSyncEntryIdentifier& id,
                platform::ManagedObjectContext& context) -> std::optional<QList<QMEntryTombstone*>> {
                return QMEntryTombstone::tombstonesForUUID(id.UUID, id.journalID, context);
            });
    }
    return *m_tombstonesProvider;
}

QMEntry* QMCachedSyncEntitiesProvider::entry()
{
    return entryProvider().lookup(m_entryID, m_context).value_or(nullptr);
}

QMRemoteEntry* QMCachedSyncEntitiesProvider::remoteEntry()
{
    return remoteEntryProvider().lookup(m_entryID, m_context).value_or(nullptr);
}

QList<QMEntryTombstone*> QMCachedSyncEntitiesProvider::tombstones()
{
    return tombstonesProvider().lookup(m_entryID, m_context).value_or(QList<QMEntryTombstone*>());
}

QMJournal* QMCachedSyncEntitiesProvider::journal()
{
    // Journals are looked up by journal identifier alone, so one journals provider can serve the
    // caches of several entries.
    return journalsProvider().journalProvider().lookup(m_entryID.journalID, m_context).value_or(nullptr);
}

QMRemoteJournal* QMCachedSyncEntitiesProvider::remoteJournal()
{
    return journalsProvider().remoteJournalProvider().lookup(m_entryID.journalID, m_context).value_or(nullptr);
}

QMJournal* QMCachedSyncEntitiesProvider::trashJournal()
{
    return journalsProvider().trashJournalProvider().lookup(m_entryID.journalID, m_context).value_or(nullptr);
}

void QMCachedSyncEntitiesProvider::setEntry(QMEntry* entry)
{
    // Goes through entryProvider() and not the member, so that there is a provider to hold the
    // answer even when entry() was never called.
    entryProvider().setCache(entry ? EntryProvider::LookupCache::found(entry) : EntryProvider::LookupCache::notFound());
}

void QMCachedSyncEntitiesProvider::setRemoteEntry(QMRemoteEntry* remoteEntry)
{
    remoteEntryProvider().setCache(remoteEntry ? RemoteEntryProvider::LookupCache::found(remoteEntry)
                                               : RemoteEntryProvider::LookupCache::notFound());
}
