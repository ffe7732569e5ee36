// The provider of a new entry's place and weather over the fake position,
// geocoding and weather services: provisional then final reports, when a
// new place brings new weather, and the guards on starting.

#include "core/entities/Places/Positioning/QMLocationAndWeatherProvider.h"

#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

namespace {

using fakeplaces::QMFakeLocationServices;
using fakeplaces::spinUntil;

// One handler call flattened to plain values, so that the assertions never touch the managed
// objects. hasPlace tells a missing location from one without a name, since both leave placeName
// empty.
struct Report {
    QString placeName;
    bool hasPlace;
    QString weather;
    bool isFinal;
};

class QMLocationAndWeatherProviderTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the store and the provider already exist when the
    // transformers are registered.
    void SetUp() override { QMRegisterValueTransformers(); }

    // The handler holds the fixture's this pointer, so it must not run once the fixture is gone.
    // Every provider given a recorder adds to the same list, in the order of the calls.
    QMLocationAndWeatherProvider::Handler recorder()
    {
        return [this](const QMDetachedObject& location, const QMDetachedObject& weather, bool isFinal) {
            std::lock_guard guard(lock);
            // A cast from a null pointer gives null, so an absent object and one of another type
            // are recorded alike, as no value.
            auto* place = dynamic_cast<QMLocation*>(location.get());
            auto* conditions = dynamic_cast<QMWeather*>(weather.get());
            reports.append({ place ? place->placeName() : QString(), place != nullptr,
                conditions ? conditions->conditionsDescription() : QString(), isFinal });
        };
    }
    // Returns a copy made under the lock, so a test can look at last() while further reports come
    // in. Callers check isEmpty() first, because last() needs an element.
    QList<Report> taken()
    {
        std::lock_guard guard(lock);
        return reports;
    }
    // The condition itself runs the queue: each pass drains it, and the wait ends with the first
    // pass that returns 0. Blocks queued by other blocks are therefore run too.
    void drain()
    {
        spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
    }

    // Members are destroyed in reverse order: the fixture lets go of the provider before the list
    // and lock its handler uses, then services restores the built-in ones, and the store goes
    // last.
    QMTestStore store;
    QMFakeLocationServices services;
    std::mutex lock;
    QList<Report> reports;
    std::shared_ptr<QMLocationAndWeatherProvider> provider = QMLocationAndWeatherProvider::create();
    const QMLocationCoordinate2D home { 47.3769, 8.5417 };
};

TEST_F(QMLocationAndWeatherProviderTest, a_provisional_fix_then_a_named_final_place_with_its_weather)
{
    // The geocoding fake answers from its list at the moment of the request, so the place has to
    // be known before the fetch starts.
    services.geocoding->add(home, QStringLiteral("Lindenhof"));
    provider->startFetchWithHandler(recorder());
    // deliver() passes a fix on only if a callback is set, so the test waits until updates have
    // been started.
    ASSERT_TRUE(spinUntil([&] { return services.position->updating; }));
    // Imprecise: provisional, no name yet, but weather for it already.
    services.position->deliver(home, 30);
    // Place and weather may come in separate reports, so the wait looks at the newest one and not
    // at the first.
    ASSERT_TRUE(spinUntil([&] { return !taken().isEmpty() && taken().last().weather == QStringLiteral("Sunny"); }));
    EXPECT_FALSE(taken().last().isFinal);
    ASSERT_EQ(services.weather->requests().size(), 1);
    // The placemark arrives, then a precise fix: the final report names the place.
    ASSERT_TRUE(spinUntil([&] { return !taken().isEmpty() && !taken().last().placeName.isEmpty(); }));
    // Same coordinate, but an accuracy of 3 instead of 30: the better accuracy is what makes the
    // report final here.
    services.position->deliver(home, 3);
    ASSERT_TRUE(spinUntil([&] { return taken().last().isFinal; }));
    EXPECT_EQ(taken().last().placeName, QStringLiteral("Lindenhof"));
    EXPECT_EQ(taken().last().weather, QStringLiteral("Sunny"));
    EXPECT_EQ(services.weather->requests().size(), 1) << "the same place needs no new weather";
    EXPECT_NEAR(services.weather->requests().first().latitude, home.latitude, 1e-9);
}

TEST_F(QMLocationAndWeatherProviderTest, new_weather_only_for_a_place_more_than_a_mile_away)
{
    // A mile is about 1609 m. Each case expects one lookup for home; 1500 m adds none, while 1700
    // m adds a second.
    const struct {
        double metres;
        int lookups;
    } cases[] = { { 1500, 1 }, { 1700, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        auto fresh = QMLocationAndWeatherProvider::create();
        // The fake's request list grows across the cases, so each case counts from its own
        // starting point.
        const int before = int(services.weather->requests().size());
        fresh->startFetchForCoordinate(home, QDateTime::currentDateTimeUtc(), recorder());
        drain();
        QMDetachedObject far = QMLocation::locationForCLLocation(
            QMLocationFix::withCoordinate(placestest::offsetCoordinate(home, c.metres).latitude, home.longitude));
        // The coordinate fetch has no placemark there: its place stays unset.
        fresh->updateLocalLocation(
            QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(home.latitude, home.longitude)), false,
            false);
        // Nothing is drained before the count, so a lookup has to be requested by the time this
        // call returns.
        fresh->updateLocalLocation(far, false, true);
        EXPECT_EQ(int(services.weather->requests().size()) - before, c.lookups);
        fresh->cancelFetch();
    }
}

TEST_F(QMLocationAndWeatherProviderTest, an_unnamed_provisional_place_never_replaces_a_named_one)
{
    services.geocoding->add(home, QStringLiteral("Lindenhof"));
    provider->startFetchForCoordinate(home, QDateTime(), recorder());
    ASSERT_TRUE(spinUntil([&] { return !taken().isEmpty() && taken().last().isFinal; }));
    EXPECT_EQ(taken().last().placeName, QStringLiteral("Lindenhof"));
    const qsizetype before = taken().size();
    // Built from a bare coordinate, so it brings no name although it lies exactly on the named
    // place.
    provider->updateLocalLocation(
        QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(home.latitude, home.longitude)), true, false);
    EXPECT_EQ(taken().size(), before) << "ignored, no report";
}

TEST_F(QMLocationAndWeatherProviderTest, a_weather_failure_settles_the_weather_as_none)
{
    services.weather->failure = QMError::fromRecord(QStringLiteral("test"), 3);
    services.geocoding->add(home, QStringLiteral("Lindenhof"));
    provider->startFetchForCoordinate(home, QDateTime(), recorder());
    ASSERT_TRUE(spinUntil([&] { return !taken().isEmpty() && taken().last().isFinal; }));
    EXPECT_TRUE(taken().last().weather.isEmpty());
    // A failed lookup counts as an answer: the weather is final though there is none, and the
    // fetch can end.
    EXPECT_TRUE(provider->hasFinalWeather());
}

TEST_F(QMLocationAndWeatherProviderTest, one_fetch_per_provider_and_none_without_position_service)
{
    provider->startFetchForCoordinate(home, QDateTime(), recorder());
    int second = 0;
    // The first fetch has not been cancelled, so this handler must stay unused. Draining
    // afterwards gives a wrongly accepted start the chance to show itself.
    provider->startFetchWithHandler([&](const QMDetachedObject&, const QMDetachedObject&, bool) { ++second; });
    drain();
    EXPECT_EQ(second, 0) << "a duplicate start is ignored";
    provider->cancelFetch();
    provider->startFetchWithHandler([&](const QMDetachedObject&, const QMDetachedObject&, bool) { ++second; });
    ASSERT_TRUE(spinUntil([&] { return services.position->updating; })) << "accepted after cancelFetch";
    provider->cancelFetch();

    // The destructor of services sets a null source as well, so nothing has to be put back here.
    QMLocationManager::shared().setPositionSource(nullptr);
    auto unserved = QMLocationAndWeatherProvider::create();
    QList<bool> finals;
    int withValues = 0;
    unserved->startFetchWithHandler([&](const QMDetachedObject& l, const QMDetachedObject& w, bool isFinal) {
        finals.append(isFinal);
        withValues += (l || w) ? 1 : 0;
    });
    drain();
    // Comparing the whole list checks two things at once: there was exactly one report, and it was
    // final.
    EXPECT_EQ(finals, QList<bool> { true });
    EXPECT_EQ(withValues, 0);
}

// A coordinate that geocoding answers with nothing, or with a failure, still
// ends the fetch: no place, no weather, final.
TEST_F(QMLocationAndWeatherProviderTest, a_coordinate_without_an_answer_ends_finally_without_a_place)
{
    const struct {
        const char* what;
        bool fails;
    } cases[] = { { "no placemark, no error", false }, { "geocoding failure", true } };
    // The failure stays set in the fake once a case has set it, so the failing case has to come
    // last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fails)
            services.geocoding->failure = QMError::fromRecord(QStringLiteral("test"), 2);
        // Both cases record into the fixture's list; without this the wait below would end at once
        // on the previous case's final report.
        reports.clear();
        auto fresh = QMLocationAndWeatherProvider::create();
        fresh->timeOut = 0.05;
        fresh->startFetchForCoordinate(home, QDateTime(), recorder());
        ASSERT_TRUE(spinUntil([&] { return !taken().isEmpty() && taken().last().isFinal; }));
        EXPECT_FALSE(taken().last().hasPlace);
        EXPECT_TRUE(taken().last().weather.isEmpty());
        // Keeps the queue and the event loop running for another 200 ms. Without it the count
        // could pass merely because a second report had not arrived yet.
        const QDeadlineTimer settle(200);
        spinUntil([&] { return settle.hasExpired(); });
        EXPECT_EQ(taken().size(), 1) << "one report, final";
        // This list is never cleared, so in the second case it covers both fetches.
        EXPECT_TRUE(services.weather->requests().isEmpty());
    }
}

} // namespace
