// Journal tombstones, the one sync globals record of a store and the resets
// of the two sync protocols.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMEntrySyncState.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/sync/NetServices/QMSyncStateReset.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include <gtest/gtest.h>

using platform::ManagedObjectContext;

namespace {

// Counts through a fresh private context instead of the caller's own, so the tests use the result
// as the number of records that reached the store. A failed count yields -1, which cannot pass for
// the 0 that a test expects after a deletion.
qint64 savedCount(QMTestStore& store, const QString& entityName)
{
    qint64 count = -1;
    auto reader = store.newPrivateContext();
    // The block writes to the local count by reference. That works because performAndWait returns
    // only after the block has run.
    reader->performAndWait([&] {
        platform::FetchRequest request;
        request.entityName = entityName;
        count = reader->countForFetchRequest(request).valueOr(-1);
    });
    return count;
}

// Both ends are inclusive, so a date stamped in the same millisecond as `since` still passes. The
// upper bound is read at the time of the check, which means the date must already have been
// stamped.
bool isRecent(const QDateTime& date, const QDateTime& since)
{
    return date.isValid() && date >= since && date <= QDateTime::currentDateTimeUtc();
}

} // namespace

TEST(QMJournalTombstone, is_made_from_the_journal_and_found_by_its_sync_identifier)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* synced = QMJournal::insertInManagedObjectContext(&context);
    synced->setSyncJournalID(QStringLiteral("S1"));
    QMJournal* local = QMJournal::insertInManagedObjectContext(&context);
    // A null identifier stands for a journal that has never been given a sync identity.
    local->setSyncJournalID(QString());
    // Taken before the tombstone is made, so that it is a true lower bound for the deletion date.
    const QDateTime before = QDateTime::currentDateTimeUtc();

    QMJournalTombstone* tombstone = QMJournalTombstone::initWithJournal(synced, context);
    ASSERT_NE(tombstone, nullptr);
    EXPECT_EQ(tombstone->syncJournalID(), QStringLiteral("S1"));
    EXPECT_TRUE(isRecent(tombstone->deletionDate(), before));
    // A journal without a sync identifier still gets a tombstone. isNull is stricter than isEmpty:
    // an identifier turned into "" on the way would fail here.
    QMJournalTombstone* unsynced = QMJournalTombstone::initWithJournal(local, context);
    ASSERT_NE(unsynced, nullptr);
    EXPECT_TRUE(unsynced->syncJournalID().isNull());
    // A null journal gives no tombstone and must not leave a half-made one behind; the listing
    // below would then count 3 instead of 2.
    EXPECT_EQ(QMJournalTombstone::initWithJournal(nullptr, context), nullptr);
    QMTestStore::save(context);

    // The lookup runs in the context that made the tombstone, so the same object is expected back
    // and pointers can be compared.
    EXPECT_EQ(QMJournalTombstone::tombstoneForSyncJournalID(QStringLiteral("S1"), context), tombstone);
    EXPECT_EQ(QMJournalTombstone::tombstoneForSyncJournalID(QStringLiteral("S9"), context), nullptr);
    std::optional<QList<QMJournalTombstone*>> all = QMJournalTombstone::tombstonesInContext(context);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 2);
    // Membership is checked rather than position, because the listing promises no order here.
    EXPECT_TRUE(all->contains(tombstone) && all->contains(unsynced));
}

// The optional separates two outcomes: no value means that the fetch failed, while an empty list
// is the valid answer for a store without tombstones.
TEST(QMJournalTombstone, listing_an_empty_store_is_an_empty_list_not_a_failure)
{
    QMTestStore store;
    std::optional<QList<QMJournalTombstone*>> all = QMJournalTombstone::tombstonesInContext(store.mainContext());
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(all->isEmpty());
}

TEST(QMSyncGlobals, the_record_is_made_once_and_saved_at_once)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // This has to come before globalsInContext. The existing-record lookup never creates anything,
    // whereas the other call makes the record when there is none.
    EXPECT_EQ(QMSyncGlobals::existingGlobalsInContext(context), nullptr);

    QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context);
    ASSERT_NE(globals, nullptr);
    // The test itself never saves, so a context without changes together with a saved count of 1
    // shows that globalsInContext stored the new record on its own.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(savedCount(store, QMSyncGlobals::entityName()), 1);
    EXPECT_EQ(QMSyncGlobals::globalsInContext(context), globals);
    EXPECT_EQ(QMSyncGlobals::existingGlobalsInContext(context), globals);
    EXPECT_EQ(savedCount(store, QMSyncGlobals::entityName()), 1);

    // Another context finds the saved record instead of making its own.
    auto other = store.newPrivateContext();
    other->performAndWait([&] {
        // A managed object belongs to its context, so the two contexts hold different objects for
        // one record and only their object IDs can be compared. The ASSERT leaves just this block,
        // not the whole test.
        QMSyncGlobals* seen = QMSyncGlobals::globalsInContext(*other);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->objectID(), globals->objectID());
    });
    EXPECT_EQ(savedCount(store, QMSyncGlobals::entityName()), 1);
}

TEST(QMSyncStateReset, each_protocol_reset_deletes_only_its_own_records_and_stamps_its_date)
{
    // One row per protocol. The deleted and kept lists are swapped between the rows, so each reset
    // is checked both for what it removes and for what it must leave alone.
    struct Case {
        const char* label;
        void (*reset)(ManagedObjectContext&, const QMClock&);
        QStringList deleted;
        QStringList kept;
        bool basaltStamped;
        bool juniperStamped;
    };
    const QStringList basalt { QMEntrySyncState::entityName(), QMRemoteMoment::entityName(),
        QMRemoteEntry::entityName(), QMRemoteJournal::entityName(), QMEntryTombstone::entityName(),
        QMJournalTombstone::entityName(), QMEntryDownloadRequest::entityName() };
    const QStringList juniper { QMRemoteRecord::entityName(), QMSyncCursor::entityName(),
        QMSyncTombstone::entityName() };
    const QList<Case> cases {
        { "basalt", &QMSyncStateReset::resetBasaltSyncState, basalt, juniper, true, false },
        { "juniper", &QMSyncStateReset::resetJuniperSyncState, juniper, basalt, false, true },
    };
    // Each case starts with its own store; otherwise the deletions and the stamped date of the
    // first reset would show up in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        // Seven basalt and three juniper entities with two records each make 20 records. With two
        // of a kind, a reset that removed only the first match would leave 1 and be noticed.
        for (const QString& entity : basalt + juniper) {
            for (int i = 0; i < 2; ++i)
                ASSERT_NE(context.insertNewObjectForEntityForName(entity), nullptr) << entity.toStdString();
        }
        QMTestStore::save(context);
        timing_test::FakeClock clock(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
        clock.advance(std::chrono::milliseconds(250)); // the date is the clock's, to the millisecond
        const QDateTime stamped = clock.now();

        c.reset(context, clock);

        // The reset has to save its own work, since the test does not save after calling it.
        EXPECT_FALSE(context.hasChanges());
        for (const QString& entity : c.deleted)
            EXPECT_EQ(savedCount(store, entity), 0) << entity.toStdString();
        for (const QString& entity : c.kept)
            EXPECT_EQ(savedCount(store, entity), 2) << entity.toStdString();
        // The setup inserts no globals record, so the one found here was made by the reset itself
        // in order to hold the date.
        QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(context);
        ASSERT_NE(globals, nullptr);
        // Comparing the equality with the flag covers both directions: in the basalt case the
        // basalt date must equal the stamp and the juniper date must not.
        EXPECT_EQ(globals->lastBasaltResetDate() == stamped, c.basaltStamped);
        EXPECT_EQ(globals->lastJuniperResetDate() == stamped, c.juniperStamped);
        // Being different from the stamp is not enough for the other protocol. Its date must be
        // unset, which an invalid QDateTime expresses.
        EXPECT_EQ(globals->lastBasaltResetDate().isValid(), c.basaltStamped);
        EXPECT_EQ(globals->lastJuniperResetDate().isValid(), c.juniperStamped);
        EXPECT_EQ(savedCount(store, QMSyncGlobals::entityName()), 1);
    }
}

TEST(QMSyncStateReset, discarding_the_record_state_replaces_every_globals_record_by_one_fresh_one)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    const QDateTime old = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Two globals records break the rule of one per store on purpose. Both carry an old date and a
    // server URL, so that leftovers from either can be recognised afterwards.
    for (int i = 0; i < 2; ++i) {
        auto* globals = QMSyncGlobals::insertInManagedObjectContext(&context);
        globals->setLastBasaltResetDate(old);
        globals->setServerURL(QUrl(QStringLiteral("https://old.example")));
    }
    QMRemoteRecord::insertInManagedObjectContext(&context);
    QMSyncTombstone::insertInManagedObjectContext(&context);
    // The remote journal is the counterexample: it is a basalt record that resetBasaltSyncState
    // deletes but that this call has to keep.
    QMRemoteJournal::insertInManagedObjectContext(&context);
    QMTestStore::save(context);
    timing_test::FakeClock clock(QDateTime(QDate(2022, 8, 9), QTime(10, 11, 12, 345), Qt::UTC));

    QMSyncStateReset::discardRecordSyncState(context, clock);

    EXPECT_EQ(savedCount(store, QMSyncGlobals::entityName()), 1);
    EXPECT_EQ(savedCount(store, QMRemoteRecord::entityName()), 0);
    EXPECT_EQ(savedCount(store, QMSyncTombstone::entityName()), 0);
    EXPECT_EQ(savedCount(store, QMRemoteJournal::entityName()), 1);
    QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(context);
    ASSERT_NE(globals, nullptr);
    // Both dates are the one instant of the reset.
    EXPECT_EQ(globals->lastBasaltResetDate(), clock.now());
    EXPECT_EQ(globals->lastJuniperResetDate(), clock.now());
    // The empty URL tells a newly made record from an old one that merely had its dates
    // overwritten.
    EXPECT_TRUE(globals->serverURL().isEmpty());
}
