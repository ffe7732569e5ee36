// An entry's weather fetch: the exact time or 14h for all-day entries, failed lookups and missing
// places.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/entities/Places/tests/QMFakeWeatherClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using FakeWeatherClient = QMFakeWeatherClient;

// Runs an entry's weather fetch against a fake client and checks both what was asked and what the
// entry holds afterwards. A test inserts an entry, usually with a place, and passes it to the
// fixture's fetch, which starts the lookup and turns the main event loop until the completion has
// recorded its outcome. The client is shared by the fetches of one test, so its recorded requests
// add up until cleared and a failure set on it affects later fetches.
class QMEntryWeatherFetchTest : public ::testing::Test {
protected:
    QMTestStore store;
    std::shared_ptr<FakeWeatherClient> client = std::make_shared<FakeWeatherClient>();

    QMEntry* entryWithPlace(const QDateTime& date, const QTimeZone& zone)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setCreationDate(date, zone);
        QMLocation* place = QMLocation::insertInManagedObjectContext(&store.mainContext());
        // Both coordinates have exact binary values, so a test can compare the requested pair with
        // plain equality.
        place->setLatitude(48.5);
        place->setLongitude(2.25);
        entry->cancelFetchAndSetLocation(place, true);
        entry->setTimeZone(zone);
        // Written again after the place and the zone, so that the entry ends up on `date` whatever
        // those calls did to it.
        entry->setCreationDate(date);
        QMTestStore::save(store.mainContext());
        return entry;
    }

    // Fetches and waits for the completion, which may run on any thread;
    // the main thread runs the main queue meanwhile (the lookup stores
    // through it).
    std::optional<QMError> fetch(QMEntry* entry)
    {
        // Shared with the completion, which outlives this call if it is late.
        const auto outcomes = std::make_shared<testsupport::CallRecorder<std::optional<QMError>>>();
        entry->fetchWeatherIfPossible(
            client, [outcomes](const std::optional<QMError>& error) { outcomes->record(error); });
        // Each poll handles events for at most 20 ms and then looks at the count again, so a
        // completion from another thread is noticed too.
        const bool done = testsupport::waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return outcomes->count() > 0;
        });
        // Needed because a fetch that never completes returns no error below, which a caller would
        // take for success.
        EXPECT_TRUE(done) << "no completion";
        const QList<std::optional<QMError>> calls = outcomes->calls();
        return calls.isEmpty() ? std::nullopt : calls.first();
    }
};

TEST_F(QMEntryWeatherFetchTest, asks_for_the_exact_time_or_14h_of_an_all_day_entry_in_its_zone)
{
    const QTimeZone auckland("Pacific/Auckland");
    // 08:15 in Auckland is 20:15 UTC on 8 July, so a day taken in UTC would be the wrong one for
    // the all-day request below.
    const QDateTime written(QDate(2024, 7, 9), QTime(8, 15), auckland);
    QMEntry* entry = entryWithPlace(written, auckland);
    EXPECT_FALSE(fetch(entry).has_value());
    ASSERT_EQ(client->requestedDates.size(), 1);
    EXPECT_EQ(client->requestedDates.first(), written);
    EXPECT_EQ(client->requestedCoordinates.first(), std::make_pair(48.5, 2.25));
    ASSERT_NE(entry->weather(), nullptr);

    entry->setIsAllDayValue(true);
    // Drops the first fetch's request, so the check below can only be met by a new one.
    client->requestedDates.clear();
    EXPECT_FALSE(fetch(entry).has_value());
    ASSERT_FALSE(client->requestedDates.isEmpty());
    // The hour is 14:00 on the entry's own day in its own zone, which is 02:00 UTC on 9 July.
    EXPECT_EQ(client->requestedDates.last(), QDateTime(QDate(2024, 7, 9), QTime(14, 0), auckland));
}

TEST_F(QMEntryWeatherFetchTest, a_failed_lookup_keeps_the_weather_the_entry_has)
{
    QMEntry* entry = entryWithPlace(QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(0)), QTimeZone(0));
    ASSERT_FALSE(fetch(entry).has_value());
    QMWeather* stored = entry->weather();
    ASSERT_NE(stored, nullptr);

    // Set only after a first fetch has succeeded, so there is weather to lose.
    client->failure = QMError::fromRecord(QStringLiteral("WeatherService"), 7);
    const std::optional<QMError> error = fetch(entry);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QStringLiteral("WeatherService"));
    EXPECT_EQ(error->code(), 7);
    // The same object, not merely an equal one: the failed fetch neither cleared nor replaced it.
    EXPECT_EQ(entry->weather(), stored);
}

TEST_F(QMEntryWeatherFetchTest, a_missing_place_is_reported_without_a_lookup)
{
    QMEntry* noPlace = QMEntry::insertInManagedObjectContext(&store.mainContext());
    const std::optional<QMError> missing = fetch(noPlace);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->is(
        QMEntryWeatherOperationErrorDomain, QMEntryWeatherOperationError::entryMissingInformationForWeatherUpdate));

    // The missing place is found before the client is asked for anything.
    EXPECT_TRUE(client->requestedDates.isEmpty());
}

} // namespace
