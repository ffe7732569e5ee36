// The visit processor: matching arrivals, lone departures, closing open visits, null coordinates,
// geocoded places and timeouts.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/EntryContext/QMVisitData.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMVisitProcessor.h"
#include "core/entities/Places/Geocoding/QMVisitReverseGeoOperation.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMScriptedDetailsLookup.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QDateTime kProcessorArrival = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
// Must not be 0, 0, which the processor treats as having no coordinate.
const QMLocationCoordinate2D kProcessorHome { 47.3769, 8.5417 };

class QMVisitProcessorTest : public ::testing::Test {
protected:
    // Declared before the processor, which is built on this store's context: members are
    // constructed in this order and destroyed in reverse, so the context outlives its user.
    QMTestStore store;
    QMVisitProcessor processor { store.mainContext() };
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();

    // Time limits now run on the fake clock, which moves when a test calls advance(), so no test
    // waits out a real limit.
    void SetUp() override { processor.setClock(clock); }

    // With no departure given, the stored visit stays open, which is what the closing test needs.
    QMVisit* storedVisit(const QString& uuid, const QString& device, const QDateTime& arrival,
        const std::optional<QDateTime>& departure = std::nullopt)
    {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&store.mainContext());
        visit->setUuid(uuid);
        visit->setDeviceIdentifier(device);
        visit->setArrivalDate(arrival);
        if (departure)
            visit->setDepartureDate(*departure);
        visit->setTimestamp(arrival);
        QMTestStore::save(store.mainContext());
        return visit;
    }

    // Records `data` and waits for the completion; the visit it reported.
    QMVisit* record(const QMVisitData& data)
    {
        // The plain pointer is written before this flag is set, so once the flag reads true the
        // pointer can be read, whichever thread ran the completion.
        std::atomic<bool> done { false };
        QMVisit* reported = nullptr;
        EXPECT_TRUE(processor.recordVisitData(data, [&](QMVisit* visit, const std::optional<QMError>& error) {
            EXPECT_FALSE(error.has_value());
            reported = visit;
            done = true;
        }));
        // ASSERT macros need a function returning void, so a time-out is noted here and the
        // function goes on to return null, which callers check.
        EXPECT_TRUE(fakeplaces::spinUntil([&] { return done.load(); }));
        return reported;
    }

    QList<QMVisit*> allVisits()
    {
        // A failed fetch is reported as a test failure and then yields an empty list.
        auto result = store.mainContext().executeFetchRequest(QMVisit::fetchRequest());
        EXPECT_TRUE(result.ok());
        return result ? objectsAs<QMVisit>(result->objects) : QList<QMVisit*>();
    }
};

TEST_F(QMVisitProcessorTest, an_arrival_within_thirty_seconds_either_way_updates_the_stored_visit)
{
    processor.setWaitForReverseGeo(false);
    // The limit is inclusive on both sides: 30 seconds off still matches, 31 does not.
    const struct {
        qint64 offsetSeconds;
        bool updates;
    } cases[] = { { -30, true }, { 30, true }, { 0, true }, { -31, false }, { 31, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetSeconds);
        // Each row gets its own store and processor, so a visit recorded for an earlier offset
        // can't be matched by a later one.
        QMTestStore fresh;
        QMVisitProcessor local(fresh.mainContext());
        // With waiting off, a recording completes without an answer from a place lookup.
        local.setWaitForReverseGeo(false);
        QMVisit* stored = QMVisit::insertInManagedObjectContext(&fresh.mainContext());
        stored->setUuid(QStringLiteral("stored"));
        // Differs from the current device on purpose: matching by arrival time takes no account of
        // which device stored the visit.
        stored->setDeviceIdentifier(QStringLiteral("other-device"));
        stored->setArrivalDate(kProcessorArrival);
        // Set so that the record's missing departure has something to erase; the update must leave
        // the visit open again.
        stored->setDepartureDate(kProcessorArrival.addSecs(3600));
        QMTestStore::save(fresh.mainContext());

        std::atomic<bool> done { false };
        QMVisit* reported = nullptr;
        const QMVisitData data(kProcessorArrival.addSecs(c.offsetSeconds), std::nullopt, kProcessorHome, 12);
        ASSERT_TRUE(local.recordVisitData(data, [&](QMVisit* visit, const std::optional<QMError>&) {
            reported = visit;
            done = true;
        }));
        ASSERT_TRUE(fakeplaces::spinUntil([&] { return done.load(); }));
        ASSERT_NE(reported, nullptr);
        auto all = fresh.mainContext().executeFetchRequest(QMVisit::fetchRequest());
        ASSERT_TRUE(all.ok());
        EXPECT_EQ(all->objects.size(), c.updates ? 1 : 2);
        // An update has to report the very object already held in this context, so comparing
        // pointers tells it from a new visit.
        EXPECT_EQ(reported == stored, c.updates);
        if (c.updates) {
            // Identity stays; every recorded field is replaced, the missing
            // departure included.
            EXPECT_EQ(reported->uuid(), QStringLiteral("stored"));
            EXPECT_EQ(reported->deviceIdentifier(), QStringLiteral("other-device"));
            EXPECT_FALSE(reported->departureDate().isValid());
        } else {
            // A new visit is stamped with the current device and a generated uuid, since the
            // record carries neither.
            EXPECT_EQ(reported->deviceIdentifier(), QMDevice::currentDeviceIdentifier());
            EXPECT_FALSE(reported->uuid().isEmpty());
        }
        EXPECT_EQ(reported->arrivalDate(), kProcessorArrival.addSecs(c.offsetSeconds));
        EXPECT_EQ(reported->horizontalAccuracy(), std::optional<double>(12));
        ASSERT_NE(reported->storedLocation(), nullptr);
        EXPECT_NEAR(reported->storedLocation()->coordinate().latitude, kProcessorHome.latitude, 1e-9);
    }
}

TEST_F(QMVisitProcessorTest, a_departure_alone_arrives_a_minute_earlier_as_a_new_visit)
{
    processor.setWaitForReverseGeo(false);
    // Arrives at exactly the time the new visit will be given, 60 seconds before the departure.
    // Matching on that derived arrival would reuse this visit; the different uuid below shows that
    // a lone departure makes a new one.
    storedVisit(QStringLiteral("near"), QStringLiteral("x"), kProcessorArrival.addSecs(-60));
    QMVisit* visit = record(QMVisitData(std::nullopt, kProcessorArrival, kProcessorHome, 5));
    ASSERT_NE(visit, nullptr);
    EXPECT_NE(visit->uuid(), QStringLiteral("near"));
    // The arrival is made up as departure minus 60 seconds, while the timestamp keeps the
    // departure, the one date really recorded.
    EXPECT_EQ(visit->arrivalDate(), kProcessorArrival.addSecs(-60));
    EXPECT_EQ(visit->departureDate(), kProcessorArrival);
    EXPECT_EQ(visit->timestamp(), kProcessorArrival);
}

TEST_F(QMVisitProcessorTest, open_visits_of_this_device_that_arrived_earlier_are_closed)
{
    processor.setWaitForReverseGeo(false);
    const QString here = QMDevice::currentDeviceIdentifier();
    // Two open visits, two hours and one hour before the new arrival, show that closing does not
    // stop at the latest one. Both end at the moment the new visit begins.
    QMVisit* first = storedVisit(QStringLiteral("first"), here, kProcessorArrival.addSecs(-7200));
    QMVisit* second = storedVisit(QStringLiteral("second"), here, kProcessorArrival.addSecs(-3600));
    // Open and earlier as well, but from another device, so it stays open.
    QMVisit* elsewhere
        = storedVisit(QStringLiteral("elsewhere"), QStringLiteral("tablet"), kProcessorArrival.addSecs(-3600));
    // Arrives an hour after the new record, so closing it would put its departure before its
    // arrival; it is left alone.
    QMVisit* later = storedVisit(QStringLiteral("later"), here, kProcessorArrival.addSecs(3600));

    QMVisit* visit = record(QMVisitData(kProcessorArrival, std::nullopt, kProcessorHome, 5));
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(first->departureDate(), kProcessorArrival);
    EXPECT_EQ(second->departureDate(), kProcessorArrival);
    EXPECT_FALSE(elsewhere->departureDate().isValid());
    EXPECT_FALSE(later->departureDate().isValid());
    // The new visit is itself an open visit of this device and must not be closed by its own
    // recording.
    EXPECT_FALSE(visit->departureDate().isValid());
}

TEST_F(QMVisitProcessorTest, a_null_island_coordinate_clears_the_location_and_no_dates_records_nothing)
{
    processor.setWaitForReverseGeo(false);
    // A coordinate of 0, 0 stands for no position: the visit is still stored, just without a
    // location.
    QMVisit* visit = record(QMVisitData(kProcessorArrival, std::nullopt, { 0, 0 }, 5));
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->storedLocation(), nullptr);

    // A plain counter read straight after the call is enough, because a record without dates calls
    // back before recordVisitData() returns. It returns false with neither a visit nor an error:
    // nothing to record is not a failure.
    int calls = 0;
    EXPECT_FALSE(processor.recordVisitData(QMVisitData(), [&](QMVisit* none, const std::optional<QMError>& error) {
        EXPECT_EQ(none, nullptr);
        EXPECT_FALSE(error.has_value());
        ++calls;
    }));
    EXPECT_EQ(calls, 1);
    // The one visit is from the first record; the record without dates added none.
    EXPECT_EQ(allVisits().size(), 1);
}

TEST_F(QMVisitProcessorTest, the_visit_takes_the_geocoded_place_before_its_recording_completes)
{
    // Never handed to the processor: constructing it puts the scripted answer in place, so it must
    // exist before the recording starts. Waiting for the place is left at its default here.
    fakeplaces::ScriptedDetailsLookup lookup { QStringLiteral("Found") };
    QMVisit* visit = record(QMVisitData(kProcessorArrival, kProcessorArrival.addSecs(600), kProcessorHome, 5));
    ASSERT_NE(visit, nullptr);
    ASSERT_TRUE(
        fakeplaces::spinUntil([&] { return visit->storedLocation() && visit->storedLocation()->hasDetails(); }));
    EXPECT_EQ(visit->storedLocation()->placeName(), QStringLiteral("Found"));
    EXPECT_EQ(lookup.askedCount(), 1);
}

TEST_F(QMVisitProcessorTest, a_lookup_that_never_answers_times_out_and_the_queue_goes_on)
{
    fakeplaces::ScriptedDetailsLookup lookup { QStringLiteral("Found") };
    // No answer ever comes, so each recording can end only through its time limit.
    lookup.silent = true;
    std::atomic<int> completed { 0 };
    // The arrivals lie an hour apart, far outside the 30-second match, so the second record makes
    // its own visit and asks for its own place.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            processor.recordVisitData(QMVisitData(kProcessorArrival.addSecs(i * 3600), std::nullopt, kProcessorHome, 5),
                [&](QMVisit*, const std::optional<QMError>&) { ++completed; }));
    // The clock may move only once the first lookup has been asked; moved earlier, the time would
    // not count towards that lookup's limit.
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return lookup.askedCount() == 1; }));
    // The time-out runs inside advance(), so nothing can have finished
    // before the limit; the second lookup waits behind the first.
    clock->advance(QMLocationDetailsTimeLimitSeconds - 1);
    EXPECT_EQ(completed.load(), 0);
    EXPECT_EQ(lookup.askedCount(), 1);

    // This last second completes the limit for the first lookup. Waiting until the second has been
    // asked as well makes sure the next advance counts towards it in full.
    clock->advance(1.0);
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return completed.load() == 1 && lookup.askedCount() == 2; }));
    // The second limit starts when its lookup is asked, not when the record was queued, so it
    // takes another full span.
    clock->advance(QMLocationDetailsTimeLimitSeconds);
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return completed.load() == 2; }));
    // A time-out costs the place details but not the visit: both are stored with a location made
    // from their coordinate.
    for (QMVisit* visit : allVisits())
        EXPECT_FALSE(visit->storedLocation()->hasDetails());
}

TEST_F(QMVisitProcessorTest, recording_a_list_calls_back_once_after_every_record)
{
    processor.setWaitForReverseGeo(false);
    // Of the four records the one without dates is skipped without an error. The others arrive at
    // 0, 3600 and 8940 seconds, the last being 9000 - 60, too far apart to be merged, so three are
    // stored.
    const struct {
        const char* name;
        QList<QMVisitData> visits;
        int stored;
    } cases[] = {
        { "empty", {}, 0 },
        { "three and one without dates",
            { QMVisitData(kProcessorArrival, std::nullopt, kProcessorHome, 1), QMVisitData(),
                QMVisitData(kProcessorArrival.addSecs(3600), std::nullopt, kProcessorHome, 1),
                QMVisitData(std::nullopt, kProcessorArrival.addSecs(9000), kProcessorHome, 1) },
            3 },
    };
    // The rows share the fixture's store, so counts add up from row to row. The empty list comes
    // first and leaves 0; a row added later must include what earlier ones stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> calls { 0 };
        processor.recordVisits(c.visits, [&](const std::optional<QMError>& error) {
            EXPECT_FALSE(error.has_value());
            ++calls;
        });
        // An empty list has to call back too, or this wait would run out.
        ASSERT_TRUE(fakeplaces::spinUntil([&] { return calls.load() == 1; }));
        EXPECT_EQ(allVisits().size(), c.stored);
    }
}

} // namespace
