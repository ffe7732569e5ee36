// Sync identifiers as values, the per-operation cache of one entry's store
// objects, and the sync information of an entry upload request.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"
#include "core/sync/Sync/Operations/QMSyncEntryUploadRequest.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

using platform::ManagedObjectContext;

// Both parts count, and so does their order: a set that mixed them up would merge J1/E1 with
// E1/J1.
TEST(QMSyncEntryIdentifier, compares_hashes_and_prints_both_parts)
{
    const QMSyncEntryIdentifier a { QStringLiteral("J1"), QStringLiteral("E1") };
    const QMSyncEntryIdentifier otherJournal { QStringLiteral("J2"), QStringLiteral("E1") };
    const QMSyncEntryIdentifier swapped { QStringLiteral("E1"), QStringLiteral("J1") };
    EXPECT_EQ(a.description(), QStringLiteral("J1/E1"));
    // A null journal part prints as nothing, but the slash stays, so the entry part still reads as
    // the second one.
    EXPECT_EQ(QMSyncEntryIdentifier(QString(), QStringLiteral("E1")).description(), QStringLiteral("/E1"));
    // Four identifiers go in and three remain: the last is built separately but equals the first,
    // while the other two differ in journal or in order.
    QSet<QMSyncEntryIdentifier> set { a, otherJournal, swapped, { QStringLiteral("J1"), QStringLiteral("E1") } };
    EXPECT_EQ(set.size(), 3);
    // The standard container hashes through std::hash and QSet through qHash, so the type has to
    // support both.
    std::unordered_set<QMSyncEntryIdentifier> stdSet { a, otherJournal, a };
    EXPECT_EQ(stdSet.size(), 2u);
    EXPECT_EQ(qHash(a), qHash(QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E1"))));
}

TEST(QMSyncAttachmentIdentifier, compares_hashes_and_prints_all_three_parts)
{
    const QMSyncAttachmentIdentifier a { QStringLiteral("J"), QStringLiteral("E"), QStringLiteral("A") };
    const QMSyncAttachmentIdentifier b { QStringLiteral("J"), QStringLiteral("E"), QStringLiteral("B") };
    EXPECT_EQ(QMSyncAttachmentIdentifierDescription(a), QStringLiteral("J/E/A"));
    // The two identifiers differ in the attachment part alone, so a comparison that stopped after
    // journal and entry would leave one element here instead of two.
    QSet<QMSyncAttachmentIdentifier> set { a, b, a };
    EXPECT_EQ(set.size(), 2);
}

namespace {

// A store holding the saved local journal J1. The context reference is initialised from the store,
// so the store must stay declared before it.
struct EntryStore {
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = nullptr;

    EntryStore()
    {
        journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setSyncJournalID(QStringLiteral("J1"));
        QMTestStore::save(context);
    }

    // Inserts without saving: the caller saves once its objects are complete. The journal is J1,
    // so the entry's identifier is J1 plus the given uuid.
    QMEntry* addEntry(const QString& uuid)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(uuid);
        entry->setJournal(journal);
        return entry;
    }
};

} // namespace

TEST(QMCachedSyncEntitiesProvider, finds_each_object_once_and_keeps_answering_from_memory)
{
    EntryStore s;
    QMEntry* entry = s.addEntry(QStringLiteral("E1"));
    // The fixture inserts just the local journal, so the remote one has to come from this call
    // before the remote entry can be attached to it.
    QMRemoteJournal* remoteJournal = QMRemoteJournal::journalWithID(QStringLiteral("J1"), s.context, true);
    QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&s.context);
    remoteEntry->setUuid(QStringLiteral("E1"));
    remoteEntry->setJournal(remoteJournal);
    QMTestStore::save(s.context);

    QMCachedSyncEntitiesProvider cache({ QStringLiteral("J1"), QStringLiteral("E1") }, s.context);
    // Construction looks nothing up. The cache is undefined until the first call of entry(), which
    // is a different state from having looked and found nothing.
    EXPECT_TRUE(cache.entryProvider().cache().isUndefined());
    EXPECT_EQ(cache.entry(), entry);
    EXPECT_EQ(cache.remoteEntry(), remoteEntry);
    EXPECT_TRUE(cache.tombstones().isEmpty());
    // An empty tombstone list is cached as found, unlike a missing entry, which is cached as not
    // found.
    EXPECT_TRUE(cache.tombstonesProvider().cache().isFound());
    EXPECT_EQ(cache.journalsProvider().identifier(), QStringLiteral("J1"));
    EXPECT_EQ(cache.journalsProvider().journalProvider().lookup(QStringLiteral("J1"), s.context), s.journal);
}

TEST(QMCachedSyncEntitiesProvider, a_missing_entry_stays_missing_after_it_is_inserted)
{
    EntryStore s;
    QMCachedSyncEntitiesProvider cache({ QStringLiteral("J1"), QStringLiteral("E9") }, s.context);
    EXPECT_EQ(cache.entry(), nullptr);
    // The miss is itself a cached answer, and this is what fixes the result for the rest of the
    // provider's life here.
    EXPECT_TRUE(cache.entryProvider().cache().isNotFound());
    s.addEntry(QStringLiteral("E9"));
    QMTestStore::save(s.context);
    // E9 is in the store by now, yet the remembered miss is returned. Code that inserts the entry
    // cannot expect an existing provider to notice it.
    EXPECT_EQ(cache.entry(), nullptr);

    // A new provider for the same identifier does find E9, which shows that the nullptr above came
    // from the cache and not from the store.
    QMCachedSyncEntitiesProvider fresh({ QStringLiteral("J1"), QStringLiteral("E9") }, s.context);
    EXPECT_NE(fresh.entry(), nullptr);
    // The entry of another journal is not this identifier's entry.
    QMCachedSyncEntitiesProvider elsewhere({ QStringLiteral("J2"), QStringLiteral("E9") }, s.context);
    EXPECT_EQ(elsewhere.entry(), nullptr);
}

TEST(QMCachedSyncEntitiesProvider, reuses_the_providers_it_is_given)
{
    EntryStore s;
    QMEntry* entry = s.addEntry(QStringLiteral("E1"));
    auto journals = std::make_shared<QMCachedJournalsProvider>(s.context, QStringLiteral("J1"));
    // This lookup finds nothing whatever it is asked, so an entry returned later can have come
    // from the preset cache alone.
    auto entries = std::make_shared<QMCachedSyncEntitiesProvider::EntryProvider>(
        [](const QMSyncEntryIdentifier&, ManagedObjectContext&) -> std::optional<QMEntry*> { return std::nullopt; });
    entries->setCache(QMCachedSyncEntitiesProvider::EntryProvider::LookupCache::found(entry));
    QMCachedSyncEntitiesProvider cache(
        { QStringLiteral("J1"), QStringLiteral("E1") }, s.context, entries, nullptr, journals);
    // Addresses are compared, not contents: the given providers are shared, so what one user has
    // cached is there for the next.
    EXPECT_EQ(&cache.journalsProvider(), journals.get());
    EXPECT_EQ(&cache.entryProvider(), entries.get());
    EXPECT_EQ(cache.entry(), entry);
}

TEST(QMSyncEntryUploadRequest, carries_the_change_and_the_revision_type)
{
    QMWebRevision revision;
    revision.type = RevisionType::merge;
    auto request = QMSyncEntryUploadRequest(
        { QStringLiteral("J1"), QStringLiteral("E1") }, revision, qint64(41), QStringLiteral("C9"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->entryID(), QStringLiteral("E1"));
    EXPECT_EQ(request->journalID(), QStringLiteral("J1"));
    EXPECT_EQ(request->parentRevisionID(), qint64(41));
    // The change identifier and the name of the revision type travel as strings in the user info,
    // the type being taken from the revision.
    EXPECT_EQ(request->userInfo(),
        (QVariantMap { { QStringLiteral("changeID"), QStringLiteral("C9") },
            { QStringLiteral("proposedRevisionType"), QStringLiteral("merge") } }));
    EXPECT_EQ(QMSyncEntryUploadRequestChangeID(*request), QStringLiteral("C9"));

    // Here the change identifier is the number 7. The reader returns nothing for it rather than
    // the text "7", so a value that is not a string counts as absent.
    auto bare = QMNSEntryUploadRequest::uploadRequest(QStringLiteral("E1"), QStringLiteral("J1"),
        request->proposedRevision(), std::nullopt, { { QStringLiteral("changeID"), 7 } });
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(QMSyncEntryUploadRequestChangeID(*bare), std::nullopt);
}
