// The shared location manager over a fake position service: freshness of
// fixes, the placemark distance rule, when a call is final, and how a
// search ends.

#include "core/entities/Places/Positioning/QMLocationManager.h"

#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using fakeplaces::QMFakeLocationServices;
using fakeplaces::spinUntil;

// Drives the shared location manager through a fake position source and a fake geocoder, and
// records each answer together with its final flag. The manager outlives a single test row, so
// rows that need a new start hand it the position source again and clear the recorded calls. A
// search starts its updates later than the fetch that asks for it; tests therefore spin until the
// source is updating before they deliver a fix or a failure by hand. Where nothing more may
// happen, they drain the main queue or let time pass before they check.
struct LocationCall {
    QMDetachedObject location;
    bool isFinal;
};

class QMLocationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { QMRegisterValueTransformers(); }

    // Gives null for a call without a location as well as for an object of another type, so tests
    // check the pointer before they read from it. The recorded call keeps the object alive.
    QMLocation* placeOf(const LocationCall& call) { return dynamic_cast<QMLocation*>(call.location.get()); }

    // Registers a caller that records its calls.
    void fetch()
    {
        // The callback may run before fetchLocation returns, when there is a fix to answer with,
        // or later from the search. It writes to the fixture, which has to outlive it.
        QMLocationManager::shared().fetchLocation([this](const QMDetachedObject& location, bool isFinal) {
            calls.append({ location, isFinal });
        });
    }

    QMTestStore store;
    QMFakeLocationServices services;
    QList<LocationCall> calls;
    const QMLocationCoordinate2D home { 47.3769, 8.5417 };
};

TEST_F(QMLocationManagerTest, a_fix_is_fresh_for_less_than_45_seconds)
{
    // The limit itself is already too old: 45 gives nothing. The 44.9 row leaves a tenth of a
    // second between making the time stamp and asking for the location.
    const struct {
        double age;
        bool used;
    } cases[] = { { 0, true }, { 44, true }, { 44.9, true }, { 45, false }, { 120, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // The age is turned into milliseconds before now, so 44.9 becomes a time stamp 44900 ms
        // back. The accuracy of 3 is the same in all rows, which leaves age as the only
        // difference.
        services.position->last = QMPositionUpdate { QMLocationFix::withCoordinate(home.latitude, home.longitude), 3,
            QDateTime::currentDateTimeUtc().addMSecs(qint64(-c.age * 1000)) };
        const QMDetachedObject location = QMLocationManager::shared().location();
        EXPECT_EQ(location != nullptr, c.used);
    }
}

// A precise fix with its placemark within 20 m answers at once and for
// good; a placemark farther away leaves the call open; an imprecise fix
// starts a search.
TEST_F(QMLocationManagerTest, precise_fix_with_a_near_placemark_is_final_at_once)
{
    // The first two rows differ only in distance, on either side of the 20 m limit. In the third
    // the placemark lies on the fix itself, so the accuracy of 6 alone makes the call open and
    // starts the search.
    const struct {
        const char* what;
        double placemarkDistance;
        double accuracy;
        bool isFinal;
        bool searches;
    } cases[] = {
        { "placemark 20 m away", 20, 5, true, false },
        { "placemark 21 m away", 21, 5, false, false },
        { "fix of 6 m", 0, 6, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMLocationManager::shared().setPositionSource(services.position);
        calls.clear();
        services.position->starts = 0;
        // The geocoder is first led to a position this far from home, and the fix is then moved
        // back to home. What remains between placemark and fix is the row's distance.
        const QMLocationCoordinate2D marked = placestest::offsetCoordinate(home, c.placemarkDistance);
        services.geocoding->places.clear();
        services.geocoding->add(marked, QStringLiteral("Café"));
        // Prime the placemark: the geocoder looks up the fix itself.
        services.position->last = QMPositionUpdate { QMLocationFix::withCoordinate(marked.latitude, marked.longitude),
            c.accuracy, QDateTime::currentDateTimeUtc() };
        const int lookups = services.geocoding->requestCount();
        services.position->deliver(marked, c.accuracy);
        // The lookup must have been made and its answer handled before the fix is moved; otherwise
        // the manager would hold no placemark when the caller asks.
        ASSERT_TRUE(spinUntil([&] { return services.geocoding->requestCount() > lookups; }));
        spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
        // Only the fix changes. The accuracy and the time stamp stay, so the update is still fresh
        // when it is fetched.
        services.position->last->fix = QMLocationFix::withCoordinate(home.latitude, home.longitude);

        fetch();
        // Read without spinning: the first answer has to come from within the fetch itself.
        ASSERT_EQ(calls.size(), 1) << "answered at once";
        EXPECT_EQ(calls[0].isFinal, c.isFinal);
        ASSERT_NE(placeOf(calls[0]), nullptr);
        // At 21 m the placemark is too far away to name the fix, so the caller gets a place with
        // no name instead of "Café".
        EXPECT_EQ(placeOf(calls[0])->placeName(), c.placemarkDistance <= 20 ? QStringLiteral("Café") : QString());
        // A search starts its updates through the main queue. Draining it lets the wanted start
        // happen in the third row and would reveal an unwanted one in the other two.
        spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
        EXPECT_EQ(services.position->starts > 0, c.searches);
        EXPECT_EQ(QMLocationManager::shared().isSearching(), c.searches);
    }
}

// Codes "location unknown" and "heading failure" let the search go on;
// any other failure ends it with a final call.
TEST_F(QMLocationManagerTest, failures_end_the_search_except_unknown_and_heading)
{
    const struct {
        QMPositionErrorCode code;
        bool ends;
    } cases[] = {
        { QMPositionErrorCode::locationUnknown, false },
        { QMPositionErrorCode::headingFailure, false },
        { QMPositionErrorCode::denied, true },
        { QMPositionErrorCode::network, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        QMLocationManager::shared().setPositionSource(services.position);
        calls.clear();
        fetch();
        // The failure must hit a running search, and updates begin only some time after the fetch.
        ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
        services.position->fail(c.code);
        // No spin comes before this check, so a failure that ends the search has to reach the
        // caller before fail returns.
        EXPECT_EQ(calls.size(), c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_TRUE(calls[0].isFinal);
            EXPECT_EQ(calls[0].location, nullptr) << "no fix, no place";
            EXPECT_FALSE(services.position->updating) << "updates stop";
        }
        EXPECT_EQ(QMLocationManager::shared().isSearching(), !c.ends);
    }
}

TEST_F(QMLocationManagerTest, the_time_out_ends_the_search_with_the_fix_it_has)
{
    // With a limit of zero the search ends as soon as its timer can run. No fix was delivered, so
    // the final call carries no place.
    QMLocationManager::shared().setSearchTimeout(std::chrono::milliseconds(0));
    fetch();
    ASSERT_TRUE(spinUntil([&] { return !calls.isEmpty(); }));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].isFinal);
    EXPECT_EQ(calls[0].location, nullptr);
    EXPECT_FALSE(QMLocationManager::shared().isSearching());

    // A second caller during a search shares it: one start of updates.
    QMLocationManager::shared().setSearchTimeout(std::chrono::hours(1));
    // With the limit now an hour, the timer cannot end this search; only the failure sent below
    // can.
    calls.clear();
    services.position->starts = 0;
    fetch();
    ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
    // The first search is already updating, so this caller joins it. The single failure below must
    // then answer both callers, which makes two final calls.
    fetch();
    spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
    EXPECT_TRUE(QMLocationManager::shared().isSearching());
    services.position->fail(QMPositionErrorCode::denied);
    ASSERT_EQ(calls.size(), 2) << "one final call each";
    EXPECT_TRUE(calls[0].isFinal && calls[1].isFinal);
}

// A new fix is geocoded when it lies more than 3 m, or more than its own
// accuracy, from the position the geocoder holds.
TEST_F(QMLocationManagerTest, only_a_fix_that_moved_is_geocoded_again)
{
    // A move of 2 m with an accuracy of 10 passes neither limit. 4 m is over the fixed 3 m,
    // although within the accuracy of 10, and 2 m is over the accuracy of 1.
    const struct {
        double distance;
        double accuracy;
        bool geocodes;
    } cases[] = { { 2, 10, false }, { 4, 10, true }, { 2, 1, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        QMLocationManager::shared().setPositionSource(services.position);
        const int before = services.geocoding->requestCount();
        services.position->deliver(home, c.accuracy);
        // The geocoder must hold home before the second fix comes, or there would be nothing to
        // measure the move from.
        ASSERT_TRUE(spinUntil([&] { return services.geocoding->requestCount() == before + 1; }));
        services.position->deliver(placestest::offsetCoordinate(home, c.distance), c.accuracy);
        if (c.geocodes) {
            // The second lookup may be held back by the geocoder's spacing, so it is waited for
            // and not read at once.
            EXPECT_TRUE(spinUntil([&] { return services.geocoding->requestCount() == before + 2; }));
        } else {
            // Past the geocoder's one-second spacing, a lookup asked for
            // would have run.
            const QDeadlineTimer spacing(1500);
            // The condition turns true only when the timer runs out, so the loop keeps handling
            // events for the full 1.5 seconds.
            spinUntil([&] { return spacing.hasExpired(); });
            EXPECT_EQ(services.geocoding->requestCount(), before + 1);
        }
    }
}

TEST_F(QMLocationManagerTest, without_a_position_service_a_search_ends_at_once)
{
    QMLocationManager::shared().setPositionSource(nullptr);
    fetch();
    // There is no source whose updating flag could be watched, so the wait is for the answer
    // itself.
    ASSERT_TRUE(spinUntil([&] { return !calls.isEmpty(); }));
    EXPECT_TRUE(calls[0].isFinal);
    EXPECT_EQ(calls[0].location, nullptr);
}

TEST(QMLocationAuthorization, platform_status_and_accuracy_map_to_seven_states)
{
    using Status = QMLocationAuthorizationStatus;
    // The accuracy matters for statuses 3 and 4 only: 0 keeps the authorised state, 1 turns it
    // into notPrecise and any other value gives unknown. So 3 with 1 is notPrecise, but 2 with 1
    // stays denied. A status outside 0 to 4 is unknown.
    const struct {
        int status;
        int accuracy;
        Status expected;
    } cases[] = {
        { 0, 1, Status::notDetermined },
        { 1, 0, Status::restricted },
        { 2, 1, Status::denied },
        { 3, 0, Status::authorizedAlways },
        { 3, 1, Status::notPrecise },
        { 3, 2, Status::unknown },
        { 4, 0, Status::authorizedWhenInUse },
        { 4, 1, Status::notPrecise },
        { 4, -1, Status::unknown },
        { 5, 0, Status::unknown },
        { -1, 0, Status::unknown },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMLocationAuthorizationStatusFromPlatform(c.status, c.accuracy), c.expected)
            << c.status << "/" << c.accuracy;
    // The number itself is fixed here, so moving the enumerator or putting a new one before it
    // fails the test.
    EXPECT_EQ(quint8(Status::notPrecise), 6);
}

// A source means authorised, none means denied; every report reaches the
// observers and the notification, also when nothing changed.
TEST_F(QMLocationManagerTest, authorisation_follows_the_position_source)
{
    QMLocationManager& manager = QMLocationManager::shared();
    QList<QMLocationAuthorizationStatus> observed;
    int posted = 0;
    // The observer writes to a local list, so it has to be removed before the test ends, as the
    // manager lives on.
    const int observer = manager.addAuthStatusObserver([&](QMLocationAuthorizationStatus s) { observed.append(s); });
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMLocationManagerDidChangeAuthorizationNotificationName, &manager, {},
        [&](const platform::Notification&) { ++posted; });

    manager.setPositionSource(nullptr);
    EXPECT_EQ(manager.authStatus(), QMLocationAuthorizationStatus::denied);
    EXPECT_FALSE(manager.isAuthorized());
    manager.setPositionSource(services.position);
    EXPECT_EQ(manager.authStatus(), QMLocationAuthorizationStatus::authorizedAlways);
    EXPECT_TRUE(manager.isAuthorized());
    EXPECT_FALSE(manager.shouldPromptForAuthorization());
    // The status is already authorizedAlways, yet the request reports it again. That is the third
    // entry in the list, after one report for each change of source.
    manager.requestAuthorization();
    EXPECT_EQ(observed,
        (QList { QMLocationAuthorizationStatus::denied, QMLocationAuthorizationStatus::authorizedAlways,
            QMLocationAuthorizationStatus::authorizedAlways }));
    EXPECT_EQ(posted, 3);

    manager.removeAuthStatusObserver(observer);
    manager.requestAuthorization();
    // The request after the removal reports once more, but the list stays at three.
    EXPECT_EQ(observed.size(), 3) << "removed observers hear nothing";
}

TEST_F(QMLocationManagerTest, an_approximate_caller_is_answered_exactly_once)
{
    QMLocationManager& manager = QMLocationManager::shared();
    int answers = 0;
    QMDetachedObject answer;
    manager.fetchApproximateLocation([&](const QMDetachedObject& location) {
        ++answers;
        answer = location;
    });
    ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
    EXPECT_EQ(answers, 0);
    // A fix of 50 m is enough for an approximate caller. The better one of 40 m follows while
    // nobody is waiting any more and must not bring a second answer.
    services.position->deliver(home, 50);
    services.position->deliver(home, 40);
    EXPECT_EQ(answers, 1);
    ASSERT_NE(dynamic_cast<QMLocation*>(answer.get()), nullptr);

    // A fresh fix answers at once, without a search.
    manager.stop();
    // The fix of 40 m is still fresh and the earlier search has been stopped, so any start counted
    // from here on would belong to the new caller.
    services.position->starts = 0;
    int immediate = 0;
    // A location adds 1 and a missing one adds 100, so a sum of 1 proves both a single answer and
    // a place in it.
    manager.fetchApproximateLocation([&](const QMDetachedObject& location) { immediate += location ? 1 : 100; });
    EXPECT_EQ(immediate, 1);
    spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
    EXPECT_EQ(services.position->starts, 0);
}

TEST_F(QMLocationManagerTest, a_short_time_out_answers_once_and_finally)
{
    // Below five seconds the first fix settles the call; from five seconds on the caller is
    // treated as in a full fetch and hears of each fix.
    const struct {
        double seconds;
        int calls;
        bool isFinal;
    } cases[] = { { 4.9, 1, true }, { 5, 1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        QMLocationManager::shared().setPositionSource(services.position);
        services.position->last.reset(); // no fresh fix to answer at once
        calls.clear();
        QMLocationManager::shared().startWithTimeout(c.seconds, [this](const QMDetachedObject& location, bool isFinal) {
            calls.append({ location, isFinal });
        });
        ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
        services.position->deliver(home, 50); // imprecise: not final for a full fetch
        services.position->deliver(home, 40);
        // Two fixes are delivered. The 4.9 row expects 1 + 0 calls, because the first was final,
        // and the 5 row expects 1 + 1, one for each fix.
        ASSERT_EQ(calls.size(), c.calls + (c.isFinal ? 0 : 1));
        EXPECT_EQ(calls[0].isFinal, c.isFinal);
    }
}

// A precise fix whose placemark never comes (the geocoder answers with
// nothing) starts no search; the caller still gets a final answer once the
// time-out has passed.
TEST_F(QMLocationManagerTest, a_wait_for_a_placemark_that_never_comes_ends)
{
    QMLocationManager::shared().setSearchTimeout(std::chrono::milliseconds(50));
    // The fix is fresh and precise, and no place is added to the fake geocoder, so only the
    // placemark is lacking.
    services.position->last = QMPositionUpdate { QMLocationFix::withCoordinate(home.latitude, home.longitude), 3,
        QDateTime::currentDateTimeUtc() };
    fetch();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].isFinal) << "no placemark yet";
    EXPECT_FALSE(QMLocationManager::shared().isSearching());
    // No search is running, so this second call can come only from the time-out.
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 2; }));
    EXPECT_TRUE(calls[1].isFinal);
    EXPECT_NE(calls[1].location, nullptr) << "the bare fix";
    const QDeadlineTimer settle(200);
    // Keeps the loop running for 200 ms, four times the time-out, so that a repeated final call
    // would be seen.
    spinUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(calls.size(), 2) << "answered finally once";
}

} // namespace
