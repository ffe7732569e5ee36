// Entry counts, the first and last entries, and streak requests covering whole days to their last
// second.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include <gtest/gtest.h>

namespace {

// Each test fills its own store through the fixture's helpers, saves it, and compares what
// QMEntryQueries returns with the entries put in. Entries are inserted unsaved, so a test saves
// the main context itself before it queries. The streak test goes one step further than the plain
// counts: it runs the built fetch request and reads the grouped rows back as dictionaries.
class QMEntryCountsTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    const QTimeZone utc { 0 };

    // The date is stored with UTC as the entry's zone, so the entry's wall-clock day is the UTC
    // day written in the test.
    QMEntry* entryAt(QMJournal* journal, const QDateTime& date)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setCreationDate(date, utc);
        return entry;
    }
    // A failed fetch marks the test as failed but still returns an empty list, so the caller's
    // comparison runs without reading a missing result.
    QList<QVariantMap> rows(const platform::FetchRequest& request)
    {
        const auto result = context().executeFetchRequest(request);
        EXPECT_TRUE(result.ok());
        return result.ok() ? result->dictionaries : QList<QVariantMap> {};
    }
};

TEST_F(QMEntryCountsTest, counts_and_first_and_last_entries)
{
    // With no entries both queries answer null instead of failing.
    EXPECT_EQ(QMEntryQueries::latestEntry(context()), nullptr);
    EXPECT_EQ(QMEntryQueries::oldestEntry(context()), nullptr);

    QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Days"), context());
    // The newest entry is inserted second and the middle one last, so insertion order cannot pass
    // for date order.
    QMEntry* old = entryAt(journal, QDateTime(QDate(2020, 1, 1), QTime(9, 0), utc));
    QMEntry* recent = entryAt(journal, QDateTime(QDate(2024, 1, 1), QTime(9, 0), utc));
    QMEntry* middle = entryAt(journal, QDateTime(QDate(2022, 1, 1), QTime(9, 0), utc));
    QMTestStore::save(context());
    EXPECT_EQ(QMEntryQueries::latestEntry(context()), recent);
    EXPECT_EQ(QMEntryQueries::oldestEntry(context()), old);

    ASSERT_TRUE(old->moveToTrash());
    ASSERT_TRUE(recent->moveToTrash());
    ASSERT_TRUE(middle->moveToTrash());
    QMTestStore::save(context());
    // Trashed entries stay in the total; only the non-trashed count drops to 0.
    EXPECT_EQ(QMEntryQueries::totalEntryCount(context()), 3);
    EXPECT_EQ(QMEntryQueries::nonTrashedEntryCount(context()), 0);
}

TEST_F(QMEntryCountsTest, streak_request_counts_whole_days_including_their_last_second)
{
    QMJournal* counted = QMJournal::journalWithName(QStringLiteral("Counted"), context());
    counted->setShouldBeIncludedInStreaks(true);
    QMJournal* other = QMJournal::journalWithName(QStringLiteral("Other"), context());
    other->setShouldBeIncludedInStreaks(true);
    QMJournal* skipped = QMJournal::journalWithName(QStringLiteral("Skipped"), context());
    skipped->setShouldBeIncludedInStreaks(false);

    // Seven days ending on 10 March start on 4 March: the entry at -6 days is the first one
    // inside, the one at -7 days is just outside.
    const QDate end(2024, 3, 10);
    entryAt(counted, QDateTime(end, QTime(0, 0), utc));
    entryAt(counted, QDateTime(end, QTime(23, 59, 59, 500), utc)); // last second of the day
    entryAt(counted, QDateTime(end.addDays(1), QTime(0, 0), utc)); // next day: out
    entryAt(counted, QDateTime(end.addDays(-6), QTime(12, 0), utc));
    entryAt(counted, QDateTime(end.addDays(-7), QTime(23, 59, 59), utc)); // before the range
    entryAt(other, QDateTime(end, QTime(8, 0), utc));
    entryAt(skipped, QDateTime(end, QTime(8, 0), utc));
    // An entry whose remote record names another creator counts only when the request gives no
    // user.
    QMEntry* foreign = entryAt(counted, QDateTime(end, QTime(9, 0), utc));
    QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
    remote->setCreatorUserID(QStringLiteral("someone-else"));
    foreign->setRemoteEntry(remote);
    QMTestStore::save(context());

    // Written at 23:30 in Tokyo: the wall-clock day counts, not the UTC one.
    const QTimeZone tokyo("Asia/Tokyo");
    const QMWallClockDate endDay(QDateTime(end, QTime(23, 30), tokyo), tokyo);

    struct Case {
        qint64 days;
        QMJournal* journal;
        std::optional<QString> user;
        QList<QList<qint64>> expected; // day, month, year, count
    };
    // On 10 March, without a user, two own entries in Counted, the foreign one and the one in
    // Other make 4. Naming "me" drops the foreign one (3), and naming the journal drops Other's
    // (2). Skipped never adds to a count.
    const QList<Case> cases {
        { 1, nullptr, std::nullopt, { { 10, 3, 2024, 4 } } },
        { 1, nullptr, QStringLiteral("me"), { { 10, 3, 2024, 3 } } },
        { 1, counted, QStringLiteral("me"), { { 10, 3, 2024, 2 } } },
        { 7, counted, QStringLiteral("me"), { { 4, 3, 2024, 1 }, { 10, 3, 2024, 2 } } },
    };
    for (const Case& c : cases) {
        const QList<QVariantMap> found = rows(QMEntryQueries::streakFetchRequest(c.days, endDay, c.journal, c.user));
        QList<QList<qint64>> actual;
        for (const QVariantMap& row : found)
            actual.append({ row.value("gregorianDay").toLongLong(), row.value("gregorianMonth").toLongLong(),
                row.value("gregorianYear").toLongLong(), row.value("entryCount").toLongLong() });
        // The lists are compared in order: rows come oldest day first, and days without entries
        // have no row, so seven days give two rows here.
        EXPECT_EQ(actual, c.expected) << "days " << c.days;
    }
}

} // namespace
