// Date-ordered fetches, neighbours, year lists and creation devices.

#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include "core/entities/Entries/Queries/QMCreationDeviceObject.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

using namespace entryqueries;
using platform::Predicate;

namespace {

// Runs the date-ordered fetches, neighbour steps, year lists and device list of QMEntryQueries
// against a store that SetUp gives three journals: a visible one, a hidden one, and one both
// hidden and flagged as trash. The tests insert entries with chosen uuids and dates, save the main
// context, then query that same context. Fetch requests go through fetched(), which reduces the
// result to uuids in result order, so the expected lists check sorting as well as membership.
class EntryDateQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& c = context();
        journal = makeJournal(c, QStringLiteral("Journal"));
        hidden = makeJournal(c, QStringLiteral("Hidden"), true);
        trash = makeJournal(c, QStringLiteral("Trash"), true);
        trash->setIsTrashJournalValue(true);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Keeps the order of the result. EXPECT_TRUE records a failed fetch without stopping the test,
    // so the result is tested again before it is dereferenced, and a failure yields an empty list.
    // The request must be for entries, because uuidsOf casts each object to QMEntry unchecked.
    QStringList fetched(const platform::FetchRequest& request)
    {
        QMResult<platform::FetchRequestResult> result = context().executeFetchRequest(request);
        EXPECT_TRUE(result.ok());
        return result ? uuidsOf(result->objects) : QStringList {};
    }

    // The journal pointers below refer to objects inserted in this store's context, so they are
    // usable only while the store lives. GoogleTest builds a new fixture for each test, which
    // keeps entries of one test out of the counts of another.
    QMTestStore store;
    QMJournal* journal = nullptr;
    QMJournal* hidden = nullptr;
    QMJournal* trash = nullptr;
};

TEST_F(EntryDateQueries, equal_dates_are_ordered_by_uuid_against_the_date_direction)
{
    makeEntry(context(), journal, utc(2020, 1, 1), QStringLiteral("E1"));
    makeEntry(context(), journal, utc(2021, 1, 1), QStringLiteral("A"));
    makeEntry(context(), journal, utc(2021, 1, 1), QStringLiteral("B"));
    makeEntry(context(), trash, utc(2022, 1, 1), QStringLiteral("T"));
    QMTestStore::save(context());

    // True sorts newest first and false gives the exact reverse. A and B share a date, so the uuid
    // decides: ascending under descending dates (A, B), descending under ascending dates (B, A).
    EXPECT_EQ(fetched(QMEntryQueries::fetchRequestWithPredicates({}, true)), (QStringList { "T", "A", "B", "E1" }));
    EXPECT_EQ(fetched(QMEntryQueries::fetchRequestWithPredicates({}, false)), (QStringList { "E1", "B", "A", "T" }));
    // An empty predicate list leaves the request with no predicate at all, not with an empty
    // compound one.
    EXPECT_FALSE(QMEntryQueries::fetchRequestWithPredicates({}, true).predicate.has_value());
    // The last argument decides whether T, from the hidden trash journal, is in the result: false
    // drops it, true brings it back.
    EXPECT_EQ(fetched(QMEntryQueries::fetchRequestWithPredicate(std::nullopt, true, false)),
        (QStringList { "A", "B", "E1" }));
    EXPECT_EQ(fetched(QMEntryQueries::fetchRequestWithPredicate(std::nullopt, true, true)),
        (QStringList { "T", "A", "B", "E1" }));
}

TEST_F(EntryDateQueries, adjacent_entries_step_through_equal_dates_by_uuid)
{
    QMEntry* first = makeEntry(context(), journal, utc(2020, 1, 1), QStringLiteral("E1"));
    QMEntry* a = makeEntry(context(), journal, utc(2021, 1, 1), QStringLiteral("A"));
    QMEntry* b = makeEntry(context(), journal, utc(2021, 1, 1), QStringLiteral("B"));
    QMEntry* last = makeEntry(context(), journal, utc(2022, 1, 1), QStringLiteral("E3"));
    QMTestStore::save(context());

    struct Case {
        QMEntry* from;
        bool after;
        QMEntry* expected;
    };
    // Neighbour order is E1, A, B, E3. Among equal dates the uuid rises in the forward direction,
    // unlike the ascending fetch tested above, which puts B before A. Both ends answer null.
    const QList<Case> cases {
        { a, true, b },
        { b, true, last },
        { last, true, nullptr },
        { b, false, a },
        { a, false, first },
        { first, false, nullptr },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from->adjacentEntryWithFilterPredicate(std::nullopt, c.after), c.expected)
            << c.from->uuid().toStdString() << (c.after ? " after" : " before");
    }
    // The filter applies to the candidates: stepping forward from E1 passes over A and B and lands
    // on E3.
    const Predicate onlyE = platform::Expression::keyPath(QMEntryAttributes::uuid()).beginsWith("E");
    EXPECT_EQ(first->adjacentEntryWithFilterPredicate(onlyE, true), last);
}

TEST_F(EntryDateQueries, the_entry_before_a_day_is_the_latest_visible_one)
{
    makeEntry(context(), journal, utc(2019, 5, 1), QStringLiteral("OLD"));
    makeEntry(context(), hidden, utc(2020, 5, 1), QStringLiteral("HID"));
    makeEntry(context(), journal, utc(2021, 5, 1), QStringLiteral("NEW"));
    QMTestStore::save(context());
    // Hour 0 replaces the noon default of utc(), so the day starts at midnight. HID is closer to
    // it than OLD but sits in the hidden journal, and NEW lies after it.
    const QMWallClockDate start(utc(2021, 1, 1, 0), QTimeZone(0));
    EXPECT_EQ(fetched(QMEntryQueries::fetchRequestForEntryBeforeDayOfDate(start, std::nullopt)), QStringList { "OLD" });
}

TEST_F(EntryDateQueries, gregorian_years_list_only_years_with_entries)
{
    makeEntry(context(), journal, utc(2019, 3, 1), QStringLiteral("A"));
    makeEntry(context(), journal, utc(2019, 9, 1), QStringLiteral("B"));
    makeEntry(context(), hidden, utc(2021, 6, 1), QStringLiteral("C"));
    QMTestStore::save(context());

    // Years come oldest first, each with its count, and 2020 is absent because nothing is dated in
    // it. The hidden journal's entry is counted here. The first half of the key stays empty for
    // Gregorian years; the Persian years below carry 1 there.
    const QMEntryQueries::YearCounts expected { { { std::nullopt, 2019 }, 2 }, { { std::nullopt, 2021 }, 1 } };
    EXPECT_EQ(QMEntryQueries::uniqueYearsInContext(context()), expected);
    EXPECT_EQ(QMEntryQueries::uniqueYearsInJournal(hidden, context()),
        (QMEntryQueries::YearCounts { { { std::nullopt, 2021 }, 1 } }));
}

TEST_F(EntryDateQueries, other_calendars_walk_back_from_the_current_year)
{
    // Persian years: 2019-06-01 is in 1398, 2021-06-01 in 1400, 2025-06-01
    // in 1404.
    makeEntry(context(), journal, utc(2019, 6, 1), QStringLiteral("A"));
    makeEntry(context(), journal, utc(2019, 7, 1), QStringLiteral("B"));
    makeEntry(context(), journal, utc(2021, 6, 1), QStringLiteral("C"));
    makeEntry(context(), hidden, utc(2021, 7, 1), QStringLiteral("H")); // counted in a reached year
    makeEntry(context(), hidden, utc(2016, 7, 1), QStringLiteral("OLD")); // never reached
    QMTestStore::save(context());

    const QMCalendar persian(QCalendar::System::Jalali, QLocale::c(), QTimeZone(0));
    const QMEntryQueries::YearCounts years
        = QMEntryQueries::uniqueNonGregorianYearsMatchingPredicate(std::nullopt, context(), persian, utc(2025, 6, 1));
    // Newest first, unlike the Gregorian list. The year of the given date, 1404, is listed even
    // with 0 entries, while the empty years 1401 to 1403 are skipped. 1400 counts C and the hidden
    // H; 1398 counts A and B.
    const QMEntryQueries::YearCounts expected { { { 1, 1404 }, 0 }, { { 1, 1400 }, 2 }, { { 1, 1398 }, 2 } };
    EXPECT_EQ(years, expected);
    // No date is passed here, so only a lower bound is checked: the current year, 1400 and 1398
    // make three.
    EXPECT_EQ(QMEntryQueries::uniqueYearsMatchingPredicate(std::nullopt, context(), persian).size() >= 3, true);

    // 2021-06-01 falls in Persian year 1400, which began on 2021-03-21. The count covers that
    // whole year, so H, dated a month after the given day, is included.
    const auto [start, count] = QMEntryQueries::startOfYearAndEntryCountFromDate(
        QMWallClockDate(utc(2021, 6, 1), QTimeZone(0)), std::nullopt, context(), persian);
    EXPECT_EQ(start.date(), QDateTime(QDate(2021, 3, 21), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(count, 2);
}

TEST_F(EntryDateQueries, creation_devices_of_the_current_user_only)
{
    QMUser* user = QMUser::insertInManagedObjectContext(&context());
    user->setUserID(QStringLiteral("me"));
    // The creator is kept on the sync record, not on the entry, so each entry needs a
    // QMRemoteEntry linked to it. An empty device name leaves the type empty too.
    auto entryBy = [&](const QString& uuid, const QString& creator, const QString& device, QMJournal* in) {
        QMEntry* entry = makeEntry(context(), in, utc(2020, 1, 1), uuid);
        entry->setCreationDevice(device);
        entry->setCreationDeviceType(device.isEmpty() ? QString() : QStringLiteral("Laptop"));
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
        remote->setCreatorUserID(creator);
        entry->setRemoteEntry(remote);
    };
    entryBy(QStringLiteral("1"), QStringLiteral("me"), QStringLiteral("Desk"), journal);
    entryBy(QStringLiteral("2"), QStringLiteral("me"), QStringLiteral("Desk"), journal);
    entryBy(QStringLiteral("3"), QStringLiteral("me"), QStringLiteral("Desk"), hidden);
    entryBy(QStringLiteral("4"), QStringLiteral("guest"), QStringLiteral("Phone"), journal);
    entryBy(QStringLiteral("5"), QStringLiteral("me"), QString(), journal);
    QMTestStore::save(context());

    // Entries 1, 2 and 3 share device and type and collapse into one object with count 3, the
    // hidden journal's entry included. Entry 4 has another creator and entry 5 names no device, so
    // neither adds a row.
    EXPECT_EQ(QMEntryQueries::uniqueCreationDevicesInContext(context()),
        QList<QMCreationDeviceObject> { QMCreationDeviceObject(QStringLiteral("Desk"), QStringLiteral("Laptop"), 3) });
    EXPECT_EQ(QMEntryQueries::uniqueCreationDevicesInJournal(hidden, context()),
        QList<QMCreationDeviceObject> { QMCreationDeviceObject(QStringLiteral("Desk"), QStringLiteral("Laptop"), 1) });
}

} // namespace
