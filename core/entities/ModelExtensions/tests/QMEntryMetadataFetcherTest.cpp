// The entry metadata fetcher and its operations over fake position,
// geocoding and weather services: what reaches the entry, what a newer
// request cancels, callbacks that run once, and the drain that lets the
// entry drop its fetcher.

#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using fakeplaces::FakeWeatherService;
using fakeplaces::QMFakeLocationServices;
using fakeplaces::spinUntil;

// Records every log line, all levels, while it lives.
class AllLevelsLogCapture {
public:
    // The old level is read in the initializer list, before the body raises it, so the destructor
    // can put back what other tests had. The formatter is shared by the process, so a level left
    // raised would outlive this object.
    AllLevelsLogCapture()
        : m_savedLevel(QMLogFormatter::defaultFormatter()->logLevel())
    {
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    }
    ~AllLevelsLogCapture() { QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel); }
    // Matches a fragment anywhere in a line, so callers need not know what the formatter puts
    // around the message.
    bool contains(const QString& text) const
    {
        for (const QString& message : m_capture.messages()) {
            if (message.contains(text))
                return true;
        }
        return false;
    }

private:
    // Declared before the capture, so the level is saved before capturing begins; on destruction
    // the level is restored first and the capture ends after it.
    unsigned long m_savedLevel;
    storeside::LogCapture m_capture;
};

// Each test gets its own store, fake services and one entry in the store's main context. Requests
// go through the entry's fetcher, the fakes answer them when told to, and drained() marks the
// point after which results can be checked.
class QMEntryMetadataFetcherTest : public ::testing::Test {
protected:
    // Also called by a test itself, once per case, to get a fresh entry in the same store; the
    // services and their recorded requests carry over. The date lies an hour back because weather
    // is refused for an entry dated later than now.
    void SetUp() override
    {
        QMRegisterValueTransformers();
        entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setCreationDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
    }
    // Nothing may still run against the store when it goes.
    void TearDown() override { EXPECT_TRUE(drained()); }

    // Waits until the entry has dropped its fetcher.
    bool drained()
    {
        // The block holds its own reference to the flag. If the wait gives up and the block runs
        // later, it still writes to live memory and not to a stack frame that has gone.
        const auto done = std::make_shared<bool>(false);
        // TearDown calls this again after tests that have already drained, so the block has to run
        // for an entry with nothing pending as well.
        entry->addFetchingDoneCompletionBlock([done] { *done = true; });
        return spinUntil([done] { return *done; });
    }

    // The place is inserted in the main context but not given to the entry; callers do that with
    // setLocation. With an empty name the attribute is left untouched, so that a name found later
    // can only have come from the geocoder.
    QMLocation* placeAt(const QMLocationCoordinate2D& coordinate, const QString& name = {})
    {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&store.mainContext());
        place->setLatitudeValue(coordinate.latitude);
        place->setLongitudeValue(coordinate.longitude);
        if (!name.isEmpty())
            place->setPlaceName(name);
        return place;
    }
    // No weather and a weather without a description both read as empty text, which lets tests
    // compare cleared weather with QString().
    QString weatherText() { return entry->weather() ? entry->weather()->conditionsDescription() : QString(); }

    QMTestStore store;
    QMFakeLocationServices services;
    QMEntry* entry = nullptr;
    const QMLocationCoordinate2D cafe { 47.3769, 8.5417 };
};

// A named place is kept over a later unnamed one until the final call, which
// is stored even without a name; weather follows only moves of more than a
// mile from the last accepted place.
TEST_F(QMEntryMetadataFetcherTest, fixes_with_then_without_a_place_name_then_final)
{
    // A mile is about 1609 m, measured from the café because the unnamed position in between is
    // not accepted. So 1000 m keeps the café's weather, one lookup in all, and 2000 m asks a
    // second time.
    const struct {
        const char* what;
        double finalDistance;
        int weatherLookups;
    } cases[] = {
        { "final place 1000 m away", 1000, 1 },
        { "final place 2000 m away", 2000, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh entry for each case, otherwise the second would start with the place and weather
        // the first one left.
        SetUp();
        QMLocationManager::shared().setPositionSource(services.position);
        // Leaves the café as the one place with a name, so the positions 300 m away and at the end
        // are found without one.
        services.geocoding->places.clear();
        services.geocoding->add(cafe, QStringLiteral("Café"));
        // The fake keeps its requests from case to case, so lookups are counted from this point
        // on.
        const int lookupsBefore = int(services.weather->requests().size());
        std::atomic<int> callbacks = 0;
        entry->metadataFetcher()->fetchCurrentLocationAndWeather(QDateTime(), true, [&] { ++callbacks; });
        // The capture begins its search on its own time. A position delivered before the source is
        // updating would not belong to this search.
        ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));

        services.position->deliver(cafe, 10);
        // The named place has to be on the entry before the unnamed position is sent, or there
        // would be no earlier name to keep.
        ASSERT_TRUE(spinUntil([&] { return entry->location() && entry->location()->placeName() == "Café"; }));

        const QMLocationCoordinate2D unnamed = placestest::offsetCoordinate(cafe, 300);
        {
            AllLevelsLogCapture log;
            services.position->deliver(unnamed, 10);
            // An ignored position changes nothing that could be waited for, so the main queue is
            // run until it has no more work.
            spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
            // Proves that the position was handled and turned down. Without this, the name check
            // below would also pass while the position was still on its way.
            EXPECT_TRUE(log.contains(QStringLiteral("Got a nil place name, keep previous place name.")));
        }
        EXPECT_EQ(entry->location()->placeName(), QStringLiteral("Café")) << "the unnamed fix is ignored";

        const QMLocationCoordinate2D last = placestest::offsetCoordinate(cafe, c.finalDistance);
        services.position->deliver(last, 10);
        // The error ends the search straight after the last position, which makes that position
        // the final one.
        services.position->fail(QMPositionErrorCode::network);
        ASSERT_TRUE(drained());

        ASSERT_NE(entry->location(), nullptr);
        // A difference of 1e-9 degrees of latitude is about a tenth of a millimetre, so this
        // allows for rounding and nothing more.
        EXPECT_NEAR(entry->location()->coordinate().latitude, last.latitude, 1e-9);
        EXPECT_TRUE(entry->location()->placeName().isEmpty());
        // A captured place must not carry the mark of a user's choice, since that mark stops later
        // captures from replacing it.
        EXPECT_FALSE(entry->location()->userSetManuallyValue());
        const QList<FakeWeatherService::Asked> asked = services.weather->requests().mid(lookupsBefore);
        EXPECT_EQ(asked.size(), c.weatherLookups);
        EXPECT_EQ(weatherText(), QStringLiteral("Sunny"));
        EXPECT_EQ(callbacks.load(), 1);
        // Saving may come after the drain, so it is waited for and not checked at once.
        EXPECT_TRUE(spinUntil([&] { return !store.mainContext().hasChanges(); })) << "the final place is saved";
    }
}

// The request still goes through the fetcher and finishes, with both status posts, but ends before
// the position source is started.
TEST_F(QMEntryMetadataFetcherTest, a_place_the_user_chose_is_never_replaced)
{
    QMLocation* chosen = placeAt(cafe, QStringLiteral("Home"));
    chosen->setUserSetManuallyValue(true);
    entry->setLocation(chosen, false, true);
    int statusPosts = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QMMetadataLocationFetchStatusChanged, nullptr, {}, [&](const platform::Notification&) { ++statusPosts; });

    entry->metadataFetcher()->fetchCurrentLocationAndWeather(QDateTime(), true, nullptr);
    ASSERT_TRUE(drained());
    // Compares pointers: the entry must hold the very same place object, not an equal one.
    EXPECT_EQ(entry->location(), chosen);
    EXPECT_EQ(services.position->starts, 0) << "no location is asked for";
    EXPECT_EQ(statusPosts, 2) << "on start and on finish";
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// A second capture cancels the first; each caller's callback still runs,
// exactly once. Repeated to shake out races between the queue's threads.
TEST_F(QMEntryMetadataFetcherTest, superseded_capture_runs_its_callback_once)
{
    // The rounds share one entry, and the callbacks refer to counters local to the round. Each
    // round therefore has to drain before the next begins.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        QMLocationManager::shared().setPositionSource(services.position);
        std::atomic<int> first = 0;
        std::atomic<int> second = 0;
        QMEntryMetadataFetcher* fetcher = entry->metadataFetcher();
        const auto superseded = fetcher->fetchCurrentLocationAndWeather(QDateTime(), true, [&] { ++first; });
        fetcher->fetchCurrentLocationAndWeather(QDateTime(), true, [&] { ++second; });
        // Nothing has waited since the second call, so the first capture must already be cancelled
        // when that call returns.
        EXPECT_TRUE(superseded->isCancelled());
        ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
        // Moves the position by one metre per round, from 0 to 49, so no two rounds deliver the
        // same coordinate.
        services.position->deliver(placestest::offsetCoordinate(cafe, round), 10);
        // Either capture may ask for its place after the other's search
        // ended: the service refuses each search there is.
        const auto done = std::make_shared<bool>(false);
        // drained() would just wait here, while a search started late needs an answer before the
        // queue can empty. The loop below refuses such searches and watches the flag at the same
        // time.
        entry->addFetchingDoneCompletionBlock([done] { *done = true; });
        ASSERT_TRUE(spinUntil([&] {
            if (services.position->updating)
                services.position->fail(QMPositionErrorCode::denied);
            return *done;
        }));
        EXPECT_EQ(first.load(), 1);
        EXPECT_EQ(second.load(), 1);
        // Cancelling is not enough: a cancelled operation that never finished would hold up the
        // queue and with it the drain.
        EXPECT_TRUE(superseded->isFinished());
        EXPECT_FALSE(superseded->isExecuting());
    }
}

// A callback waiting for weather waits for its replacement too and runs
// once; the replaced lookup writes nothing.
TEST_F(QMEntryMetadataFetcherTest, replaced_weather_lookup_hands_on_its_callback)
{
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        entry->setLocation(placeAt(cafe), false, true);
        // Held requests are recorded but not answered, so the test decides when and in which order
        // the answers arrive.
        services.weather->held = true;
        // Index of this round's first request in the growing list. With 4 earlier requests, the
        // replaced lookup is number 4 and its replacement number 5.
        const qsizetype before = services.weather->requests().size();
        std::atomic<int> firstCalls = 0;
        std::atomic<int> secondCalls = 0;
        QMEntryMetadataFetcher* fetcher = entry->metadataFetcher();
        const auto replaced
            = fetcher->fetchWeather(cafe, QDateTime(), nullptr, [&](const std::optional<QMError>&) { ++firstCalls; });
        // The first request has to be out before it is replaced, so that its answer can still
        // arrive after the cancellation.
        ASSERT_TRUE(spinUntil([&] { return services.weather->requests().size() == before + 1; }));
        fetcher->fetchWeather(cafe, QDateTime(), nullptr, [&](const std::optional<QMError>&) { ++secondCalls; });
        EXPECT_TRUE(replaced->isCancelled());
        ASSERT_TRUE(spinUntil([&] { return services.weather->requests().size() == before + 2; }));

        const QList<FakeWeatherService::Asked> asked = services.weather->requests();
        // The replaced lookup is answered first and successfully, the order in which stale weather
        // could most easily reach the entry or its callback run too early.
        asked[before].success(FakeWeatherService::weatherRecord(QStringLiteral("Old")));
        // Gives a callback that was wrongly released by the old answer the chance to run before
        // the count is checked.
        spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
        EXPECT_EQ(firstCalls.load(), 0) << "still waiting for the replacement";
        // This one answer finishes the replacement and lets both waiting callbacks run.
        asked[before + 1].success(FakeWeatherService::weatherRecord(QStringLiteral("Rain")));
        ASSERT_TRUE(drained());
        EXPECT_EQ(firstCalls.load(), 1);
        EXPECT_EQ(secondCalls.load(), 1);
        EXPECT_EQ(weatherText(), QStringLiteral("Rain"));
    }
}

// Cancelled while its request is out: a success writes nothing, a failure
// still reaches the callback.
TEST_F(QMEntryMetadataFetcherTest, cancelled_weather_lookup_writes_nothing)
{
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "answer" : "failure");
        entry->setLocation(placeAt(cafe), false, true);
        // With weather already stored, an unwanted write shows whether it replaces the record or
        // clears it.
        entry->setWeather(dynamic_cast<QMWeather*>(FakeWeatherService::weatherRecord(QStringLiteral("Before")).get()));
        services.weather->held = true;
        const qsizetype before = services.weather->requests().size();
        std::optional<QMError> received;
        std::atomic<int> calls = 0;
        // Guards the error, as the callback may run on another thread than the one that reads it.
        std::mutex lock;
        entry->metadataFetcher()->fetchWeather(cafe, QDateTime(), nullptr, [&](const std::optional<QMError>& error) {
            std::lock_guard guard(lock);
            received = error;
            ++calls;
        });
        ASSERT_TRUE(spinUntil([&] { return services.weather->requests().size() == before + 1; }));
        // Makes sure the cancellation below meets a lookup that is really under way.
        ASSERT_TRUE(entry->isWeatherFetchUnderway());
        entry->metadataFetcher()->cancelWeatherOperation();
        const FakeWeatherService::Asked asked = services.weather->requests().last();
        if (succeeds)
            asked.success(FakeWeatherService::weatherRecord(QStringLiteral("After")));
        else
            asked.failure(QMError::fromRecord(QStringLiteral("WeatherService"), 7));
        ASSERT_TRUE(drained());
        EXPECT_EQ(weatherText(), QStringLiteral("Before"));
        EXPECT_EQ(calls.load(), 1);
        std::lock_guard guard(lock);
        // After a cancelled success the callback gets no error although nothing was written, so a
        // missing error does not mean that the weather changed.
        EXPECT_EQ(received.has_value(), !succeeds);
        if (received) {
            EXPECT_EQ(received->code(), 7);
        }
    }
}

// Weather needs a place and a date not later than now; without them the
// stored weather is cleared and the callback told why.
TEST_F(QMEntryMetadataFetcherTest, entry_dated_tomorrow_clears_its_weather)
{
    // Each refused case lacks one thing only: the entry dated tomorrow has a place, and the one
    // without a place is dated yesterday.
    const struct {
        const char* what;
        int dayOffset;
        bool hasPlace;
        bool looksUp;
    } cases[] = {
        { "dated tomorrow", 1, true, false },
        { "without a place", -1, false, false },
        { "dated yesterday", -1, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.weather->held = false;
        entry->setLocation(c.hasPlace ? placeAt(cafe) : nullptr, false, true);
        entry->setCreationDate(QDateTime::currentDateTimeUtc().addDays(c.dayOffset));
        entry->setWeather(dynamic_cast<QMWeather*>(FakeWeatherService::weatherRecord(QStringLiteral("Before")).get()));
        const qsizetype before = services.weather->requests().size();
        std::optional<QMError> received;
        std::mutex lock;
        // The café's coordinate is passed in every case, so in the second it is the entry's
        // missing place, not a missing coordinate, that stops the lookup.
        entry->metadataFetcher()->fetchWeather(
            cafe, entry->creationDate(), nullptr, [&](const std::optional<QMError>& error) {
                std::lock_guard guard(lock);
                received = error;
            });
        ASSERT_TRUE(drained());
        EXPECT_EQ(services.weather->requests().size(), before + (c.looksUp ? 1 : 0));
        EXPECT_EQ(weatherText(), c.looksUp ? QStringLiteral("Sunny") : QString());
        std::lock_guard guard(lock);
        EXPECT_EQ(received.has_value(), !c.looksUp);
        if (received) {
            EXPECT_EQ(received->domain(), QMEntryWeatherOperationErrorDomain);
            EXPECT_EQ(received->code(), int(QMEntryWeatherOperationError::entryMissingInformationForWeatherUpdate));
        }
    }
}

// A place in another zone moves the entry into it; with wall-clock time
// preserved the entry still reads 09:00 there, else the instant stays.
TEST_F(QMEntryMetadataFetcherTest, wall_clock_time_is_kept_across_zones)
{
    const QTimeZone newYork("America/New_York");
    const QTimeZone tokyo("Asia/Tokyo");
    // Both zones come from the system's time zone data. Without them the comparisons below would
    // say nothing.
    ASSERT_TRUE(newYork.isValid() && tokyo.isValid());
    const QMLocationCoordinate2D ginza { 35.6717, 139.7650 };
    services.geocoding->add(ginza, QStringLiteral("Ginza"), tokyo);
    // New York is at UTC-5 on this day, so this is 14:00 UTC and 23:00 in Tokyo. Keeping the wall
    // clock gives 09:00 in Tokyo, which is 00:00 UTC, an instant 14 hours earlier.
    const QDateTime nineInNewYork(QDate(2024, 3, 5), QTime(9, 0), newYork);

    const struct {
        const char* what;
        bool current;
        bool preserving;
    } cases[] = {
        { "present place, wall clock kept", true, true },
        { "present place, instant kept", true, false },
        { "chosen place with its details", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMLocationManager::shared().setPositionSource(services.position);
        entry->setLocation(placeAt({ 40.7128, -74.0060 }), false, true);
        entry->setCreationDate(nineInNewYork, newYork);
        ASSERT_EQ(entry->timeZone().id(), newYork.id());
        if (c.current) {
            // Forgets the position an earlier case delivered, so this one has to take its place
            // from the delivery below.
            services.position->last.reset();
            entry->metadataFetcher()->fetchCurrentLocationAndWeather(QDateTime(), c.preserving, nullptr);
            ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
            // Precise, and final once its placemark is known.
            services.position->deliver(ginza, 3);
        } else {
            // The table's preserving value is not passed on this path; the row holds true because
            // the wall clock is expected to be kept here without asking. The place goes in
            // unnamed, so its name must come from the geocoder.
            entry->metadataFetcher()->fetchReverseGeoLocationAndWeatherWith(placeAt(ginza), QDateTime(), false);
        }
        ASSERT_TRUE(drained());
        EXPECT_EQ(entry->timeZone().id(), tokyo.id());
        // QDateTime compares instants whatever zone each side is in, so the equality below holds
        // for 09:00 in New York and 23:00 in Tokyo.
        const QDateTime created = entry->creationDate();
        if (c.preserving)
            EXPECT_EQ(created.toTimeZone(tokyo).time(), QTime(9, 0));
        else
            EXPECT_EQ(created, nineInNewYork);
        EXPECT_EQ(entry->location()->placeName(), QStringLiteral("Ginza"));
    }
}

// The zone found for a coordinate goes to the entry's place, keeping the
// entry's wall-clock time; an entry without a place keeps its weather (it
// has no place to give the zone to).
TEST_F(QMEntryMetadataFetcherTest, time_zone_lookup_moves_the_place_into_its_zone)
{
    const QTimeZone zurich("Europe/Zurich");
    const QTimeZone newYork("America/New_York");
    // Registered with a zone but no name, so the lookup has nothing except the zone to give.
    services.geocoding->add(cafe, QString(), zurich);
    for (const bool hasPlace : { true, false }) {
        SCOPED_TRACE(hasPlace ? "with a place" : "without a place");
        // The entry's place is in New York while the lookup asks about the café, so a change of
        // zone can only come from the lookup's answer.
        entry->setLocation(hasPlace ? placeAt({ 40.7128, -74.0060 }) : nullptr, false, true);
        entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(9, 0), newYork), newYork);
        entry->setWeather(dynamic_cast<QMWeather*>(FakeWeatherService::weatherRecord(QStringLiteral("Kept")).get()));
        entry->metadataFetcher()->fetchTimezoneFromCoordinate(cafe);
        ASSERT_TRUE(drained());
        EXPECT_EQ(weatherText(), QStringLiteral("Kept"));
        EXPECT_EQ(entry->location() != nullptr, hasPlace);
        EXPECT_EQ(entry->timeZone().id(), hasPlace ? zurich.id() : newYork.id());
        // Read in whichever zone the entry now has. With a place, 09:00 moves from 14:00 UTC to
        // 08:00 UTC, as Zurich is at UTC+1 that day; without one the instant stays as it was.
        EXPECT_EQ(entry->creationDate().toTimeZone(entry->timeZone()).time(), QTime(9, 0));
    }
}

// The second weather request replaces the first at once, yet a line is expected for both. An
// invalid date is written as [null], a valid one with its offset, and coordinates without trailing
// zeros.
TEST_F(QMEntryMetadataFetcherTest, log_lines_name_the_weather_request_and_the_activity_placeholder)
{
    entry->setLocation(placeAt(cafe), false, true);
    AllLevelsLogCapture log;
    entry->metadataFetcher()->fetchWeather(cafe, QDateTime(), nullptr, nullptr);
    entry->metadataFetcher()->fetchWeather(
        { 1.5, -2.25 }, QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC), nullptr, nullptr);
    // The operation does no more here than warn, but it must still finish for the queue to drain.
    entry->metadataFetcher()->fetchUserActivity();
    ASSERT_TRUE(drained());
    EXPECT_TRUE(log.contains(QStringLiteral("Fetching weather at coordinate (47.3769, 8.5417) for date ([null]).")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Fetching weather at coordinate (1.5, -2.25) for date (2024-03-05 14:00:00 +0000).")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("WARNING: QMEntryUserActivityOperation called from a platform that doesn't support it!")));
}

// The drain is answered on the entry's context; the entry then drops its
// fetcher and runs the waiting blocks once. A later request gets a new
// fetcher.
TEST_F(QMEntryMetadataFetcherTest, drained_queue_lets_the_entry_drop_its_fetcher)
{
    entry->setLocation(placeAt(cafe), false, true);
    // A plain pointer that is good until the drain; it is not used after the wait below, when the
    // fetcher has gone.
    QMEntryMetadataFetcher* fetcher = entry->metadataFetcher();
    // A weak reference watches the fetcher's lifetime without prolonging it.
    std::weak_ptr<QMEntryMetadataFetcher> watched = fetcher->weak_from_this();
    fetcher->fetchUserActivity();
    fetcher->fetchTimezoneFromCoordinate(cafe);
    // The drain is answered on the main queue, which has not run yet.
    int calls = 0;
    bool onMainThread = false;
    entry->addFetchingDoneCompletionBlock([&] {
        ++calls;
        onMainThread = platform::DispatchQueue::isMainThread();
    });
    EXPECT_FALSE(watched.expired());
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    // Runs what is left on the main queue, so that a second call of the block would be counted and
    // the last references can go.
    spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(watched.expired()) << "no cycle keeps the fetcher past the drain";
    // The question has to be answered for an entry whose fetcher has been dropped, too.
    EXPECT_FALSE(entry->isLocationFetchUnderway());
}

// A reverse geocode is cancelled by any later weather request, so stale
// details never reach the entry.
TEST_F(QMEntryMetadataFetcherTest, later_weather_request_cancels_a_pending_reverse_geocode)
{
    // The geocoder would name the place, so the empty name at the end shows that its answer was
    // thrown away.
    services.geocoding->add(cafe, QStringLiteral("Café"));
    services.weather->held = true;
    QMLocation* chosen = placeAt(cafe);
    entry->setLocation(chosen, false, true);
    QMEntryMetadataFetcher* fetcher = entry->metadataFetcher();
    // The geocode may already be out; its answer must not be written once
    // a new lookup was asked for.
    const auto geocode = fetcher->fetchReverseGeoLocationFromCoordinate(chosen);
    fetcher->fetchWeather(cafe, QDateTime(), nullptr, nullptr);
    // Checked before anything waits: the weather request has to cancel the geocode by the time it
    // returns.
    EXPECT_TRUE(geocode->isCancelled());
    ASSERT_TRUE(spinUntil([&] { return !services.weather->requests().isEmpty(); }));
    // A success without a record ends the held lookup so that the queue can drain; the test is not
    // concerned with the weather itself.
    services.weather->requests().last().success(nullptr);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(entry->location()->placeName().isEmpty());
}

} // namespace
