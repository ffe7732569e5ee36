// The clean-up's store steps on an in-memory store: the entries of hidden
// journals with nothing left to upload, expired restricted journals, visits
// without a place and old notifications.
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "core/services/Books/QMBook.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own stack, so nothing written by one test is seen by another. Writing,
// cleaning up and checking go through separate contexts, which means that the checks see what
// reached the store and not unsaved changes.
class WallEStoreTest : public ::testing::Test {
protected:
    // Written as sync would write it: no new change identifiers.
    void write(const std::function<void(platform::ManagedObjectContext&)>& block)
    {
        std::unique_ptr<QMManagedObjectContext> context = stack->store.newPrivateContext();
        context->performAndWait([&] {
            // Must be set before the block runs and saves. The hidden journal test compares an
            // entry's change ID with that of its remote record; if saving gave the entries new
            // IDs, all of them would look as if they still had something to upload.
            setMakesAutomatedChanges(*context, true);
            block(*context);
            QMTestStore::save(*context);
        });
    }
    qint64 count(const platform::FetchRequest& request)
    {
        std::unique_ptr<QMManagedObjectContext> context = stack->store.newPrivateContext();
        // A failed fetch yields -1, which equals no expected count, so it cannot pass for an empty
        // store.
        qint64 counted = -1;
        context->performAndWait([&] {
            QMResult<qint64> result = context->countForFetchRequest(request);
            counted = result ? *result : -1;
        });
        return counted;
    }

    // Has to be declared before walle: members are initialised in declaration order, and walle is
    // built from this pointer.
    const std::shared_ptr<QMTestStoreStack> stack = std::make_shared<QMTestStoreStack>();
    QMWallE walle { stack };
};

// The first four flags shape the journal and its entries; entriesDeleted is the expected outcome.
// Expectations are all or nothing, since no case foresees a partly emptied journal.
struct HiddenCase {
    const char* name;
    bool hidden;
    bool trash;
    bool linkedBook;
    bool oneEntryDirty;
    bool entriesDeleted;
};

class WallEHiddenJournalTest : public WallEStoreTest, public ::testing::WithParamInterface<HiddenCase> { };

TEST_P(WallEHiddenJournalTest, only_hidden_journals_with_nothing_to_upload_lose_their_entries)
{
    const HiddenCase& c = GetParam();
    constexpr int kEntries = 1200; // past two intermediate saves
    write([&](platform::ManagedObjectContext& context) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setHiddenValue(c.hidden);
        journal->setIsTrashJournalValue(c.trash);
        // A book that points to the journal is enough to protect the entries, even though the
        // journal is hidden and has nothing to upload.
        if (c.linkedBook)
            QMBook::insertInManagedObjectContext(&context)->setInstagramJournal(journal);
        // The remote journal is found by the same ID as the journal. Its cursor gets a value up
        // front, so that a reset to null can be told from a cursor that was never set.
        QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, true)->setCursor(QStringLiteral("77"));
        for (int index = 0; index < kEntries; ++index) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            entry->setUuid(QStringLiteral("E%1").arg(index));
            entry->setChangeID(QStringLiteral("C%1").arg(index));
            // An entry counts as uploaded when its remote record carries the same change ID. Entry
            // 5 has "C5" on both sides; in the dirty case entry 0 has "C0" against "older", which
            // is an edit still waiting.
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
            remote->setUuid(entry->uuid());
            // The first entry's edit has not reached the server yet.
            remote->setChangeID(c.oneEntryDirty && index == 0 ? QStringLiteral("older") : entry->changeID());
            entry->setRemoteEntry(remote);
        }
    });

    walle.collectEntriesFromHiddenJournals();
    // A single waiting entry out of 1200 keeps all 1200, including the 1199 that are already
    // uploaded.
    EXPECT_EQ(count(QMEntry::fetchRequest()), c.entriesDeleted ? 0 : kEntries);
    platform::FetchRequest journals = QMJournal::fetchRequest();
    journals.predicate = platform::Expression::keyPath(QStringLiteral("syncJournalID")).equalTo(QStringLiteral("J1"));
    EXPECT_EQ(count(journals), 1) << "the journal itself stays";
    std::unique_ptr<QMManagedObjectContext> reader = stack->store.newPrivateContext();
    reader->performAndWait([&] {
        QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("J1"), *reader, false);
        // Guards the dereference below. Inside a lambda a failed ASSERT_TRUE leaves only the
        // lambda, which is enough here because nothing follows it.
        ASSERT_TRUE(remote);
        EXPECT_EQ(remote->cursor().isNull(), c.entriesDeleted) << "the feed starts again only for an emptied journal";
    });
}

// Only the first case loses its entries. Each of the others differs from it in exactly one of the
// four input flags, so a failure points to the condition that was not honoured. The names become
// part of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WallEHiddenJournalTest,
    ::testing::Values(HiddenCase { "hidden_and_clean", true, false, false, false, true },
        HiddenCase { "hidden_with_a_dirty_entry", true, false, false, true, false },
        HiddenCase { "hidden_trash", true, true, false, false, false },
        HiddenCase { "hidden_with_a_book", true, false, true, false, false },
        HiddenCase { "shown", false, false, false, false, false }),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

TEST_F(WallEStoreTest, a_restricted_journal_goes_once_its_expiry_has_passed)
{
    // All expiries derive from one instant. One second ago has surely passed when the collector
    // runs, and an hour ahead has not. The third journal gets a null QDateTime, which must mean
    // that it never expires, not that it expired long ago.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    write([&](platform::ManagedObjectContext& context) {
        for (const auto& [name, expiry] : { std::pair { "expired", now.addSecs(-1) },
                 std::pair { "later", now.addSecs(3600) }, std::pair { "unrestricted", QDateTime() } }) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
            journal->setName(QString::fromUtf8(name));
            journal->setRestrictedJournalExpirationDate(expiry);
        }
    });
    walle.collectExpiredRestrictedJournals();
    std::unique_ptr<QMManagedObjectContext> reader = stack->store.newPrivateContext();
    reader->performAndWait([&] {
        QStringList names;
        for (QMJournal* journal : QMJournal::allJournalsInContext(*reader))
            names.append(journal->name());
        // Sorted because the comparison is by position and the test does not ask for a fetch
        // order.
        names.sort();
        EXPECT_EQ(names, QStringList({ QStringLiteral("later"), QStringLiteral("unrestricted") }));
    });
}

TEST_F(WallEStoreTest, visits_without_a_place_or_coordinates_go)
{
    struct VisitCase {
        const char* uuid;
        std::optional<double> latitude;
        std::optional<double> longitude;
        bool kept;
    };
    // Zero for both coordinates is treated like having none. One zero alone is a real position,
    // such as 0.0 by 5.0 on the equator, so a check on just one of the two values would delete
    // valid visits.
    const QList<VisitCase> cases = { { "zero", 0.0, 0.0, false }, { "absent", std::nullopt, std::nullopt, false },
        { "half_zero", 0.0, 5.0, true }, { "placed", 52.5, 13.4, true } };
    write([&](platform::ManagedObjectContext& context) {
        for (const VisitCase& c : cases) {
            QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
            visit->setUuid(QString::fromUtf8(c.uuid));
            visit->setLatitude(c.latitude);
            visit->setLongitude(c.longitude);
        }
    });
    std::unique_ptr<QMManagedObjectContext> context = stack->store.newPrivateContext();
    // Works on a context handed in by the caller and must be called on that context's queue. The
    // test does not save afterwards: the separate reader below sees the deletions only if the step
    // saved them itself.
    context->performAndWait([&] { QMWallE::collectInvalidVisits(*context); });
    std::unique_ptr<QMManagedObjectContext> reader = stack->store.newPrivateContext();
    reader->performAndWait([&] {
        QMResult<platform::FetchRequestResult> found = reader->executeFetchRequest(QMVisit::fetchRequest());
        ASSERT_TRUE(found);
        QStringList kept;
        for (platform::ManagedObject* visit : found->objects)
            kept.append(static_cast<QMVisit*>(visit)->uuid());
        kept.sort();
        EXPECT_EQ(kept, QStringList({ QStringLiteral("half_zero"), QStringLiteral("placed") }));
    });
}

TEST_F(WallEStoreTest, notifications_a_month_old_go_in_the_store)
{
    // The old notification lies a minute beyond one calendar month, and the recent one is ten days
    // old. Since a month has at least 28 days, the outcome does not depend on the date on which
    // the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    write([&](platform::ManagedObjectContext& context) {
        for (const auto& [identifier, created] :
            { std::pair { "old", now.addMonths(-1).addSecs(-60) }, std::pair { "recent", now.addDays(-10) } }) {
            QMUserNotification* notification = QMUserNotification::insertInManagedObjectContext(&context);
            notification->setNotificationID(QString::fromUtf8(identifier));
            notification->setCreationDate(created);
        }
    });
    walle.collectOldNotifications();
    EXPECT_EQ(count(QMUserNotification::fetchRequest()), 1);
}

} // namespace
