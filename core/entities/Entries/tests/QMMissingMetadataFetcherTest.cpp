// Missing metadata: geocoding GPS-only locations, visits without locations, slow lookups timing out
// and a single repeater.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Positioning/QMMissingMetadataFetcher.h"
#include "core/entities/Places/Geocoding/QMVisitReverseGeoOperation.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMScriptedDetailsLookup.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

namespace {

// Metadata passes run here against a scripted lookup and a fake clock instead of a real geocoder
// and real time. Each test builds objects in the store's main context, while the fetcher works in
// a private context of its own, so a save has to carry the objects over before a pass can see
// them. The tick helper does that save, runs the passes, waits for the lookups and visit
// operations and then writes the fetcher's changes. Results are read through a fresh context,
// keyed by the address or uuid a test chose. The time limit test drives the passes by hand,
// because tick insists that no lookup is left pending.
constexpr qint64 kSecondsPerDay = 86400;

class QMMissingMetadataFetcherTest : public ::testing::Test {
protected:
    QMTestStore store;
    std::shared_ptr<timing_test::FakeClock> clock
        = std::make_shared<timing_test::FakeClock>(QDateTime::currentDateTimeUtc());
    platform::OperationQueue visitQueue { QStringLiteral("test visits") };
    std::unique_ptr<QMMissingMetadataFetcher> fetcher;

    void SetUp() override
    {
        // Visit operations run one after another, so they cannot overlap within a test.
        visitQueue.setMaxConcurrentOperationCount(1);
        // Gives the store a user with the ID "me"; entries whose remote creator is "me" then count
        // as the user's own, and those of "someone else" do not. It reaches the store with the
        // test's first save.
        QMUser* user = QMUser::insertInManagedObjectContext(&main());
        user->setUserID(QStringLiteral("me"));
        std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
        // Has to come before the move below, which leaves this pointer empty.
        setMakesAutomatedChanges(*context, true);
        fetcher = std::make_unique<QMMissingMetadataFetcher>(std::move(context), visitQueue, clock);
    }
    void TearDown() override
    {
        // Drains the queue while the fetcher and its context still exist; only then is the fetcher
        // destroyed.
        waitUntilAllOperationsAreFinished(visitQueue);
        fetcher.reset();
    }

    QMManagedObjectContext& main() { return store.mainContext(); }

    QMLocation* location(const QString& name, double latitude, double longitude)
    {
        QMLocation* made = QMLocation::insertInManagedObjectContext(&main());
        made->setLatitude(latitude);
        made->setLongitude(longitude);
        made->setAddress(name); // tells the locations apart; no place name
        return made;
    }
    // The age counts back from the fake clock, so 5 * kSecondsPerDay is a modified date 432000
    // seconds before its current time. Without a creator the entry gets no remote record at all,
    // which is a different case from one created by "me".
    QMEntry* entry(QMLocation* place, qint64 ageSeconds, const std::optional<QString>& creator = std::nullopt)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&main());
        made->setLocation(place);
        made->setModifiedDate(clock->now().addSecs(-ageSeconds));
        if (creator) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
            remote->setCreatorUserID(*creator);
            made->setRemoteEntry(remote);
        }
        return made;
    }
    // Makes a visit with a coordinate but no location; the name becomes the uuid under which
    // placesOfVisits() reports it.
    QMVisit* visit(const QString& name, double latitude, double longitude)
    {
        QMVisit* made = QMVisit::insertInManagedObjectContext(&main());
        made->setUuid(name);
        made->setLatitude(latitude);
        made->setLongitude(longitude);
        return made;
    }

    // Runs one tick and waits for its lookups and visit operations.
    void tick(fakeplaces::ScriptedDetailsLookup& lookup, int expectedLookups)
    {
        // The fetcher's context reads from the store, so unsaved objects of the main context would
        // be missed.
        QMTestStore::save(main());
        fetcher->runPasses();
        waitUntilAllOperationsAreFinished(visitQueue);
        // Both conditions are needed: nothing is pending before the first lookup starts, and the
        // count is reached while answers may still be under way. The count is a lower limit, so
        // tests that need an exact number check it again. A failed ASSERT leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(fakeplaces::spinUntil(
            [&] { return lookup.askedCount() >= expectedLookups && fetcher->pendingCount() == 0; }));
        // The visit work ends in a throttled save; write it now rather
        // than after the throttle's delay.
        QMManagedObjectContext& context = fetcher->context();
        context.performAndWait([&] { saveIfPossible(context); });
    }

    // The place names (address when none) of the saved locations, and the
    // visits' places, read afresh.
    QMap<QString, QString> placesOfVisits()
    {
        QMap<QString, QString> places;
        // A new context holds no objects yet, so the values come from the store and not from stale
        // copies in the main context.
        auto reader = store.newPrivateContext();
        reader->performAndWait([&] {
            auto result = reader->executeFetchRequest(QMVisit::fetchRequest());
            // Leaves only the lambda on failure; the map is then returned empty.
            ASSERT_TRUE(result.ok());
            for (QMVisit* visit : objectsAs<QMVisit>(result->objects)) {
                QMLocation* place = visit->storedLocation();
                places.insert(visit->uuid(), place ? place->placeName() : QStringLiteral("(none)"));
            }
        });
        return places;
    }
    QMap<QString, QString> placeNamesByAddress()
    {
        QMap<QString, QString> names;
        auto reader = store.newPrivateContext();
        reader->performAndWait([&] {
            auto result = reader->executeFetchRequest(QMLocation::fetchRequestWithPredicate(std::nullopt));
            ASSERT_TRUE(result.ok());
            // Locations without an address share the key "(detailed)", so the map keeps just one
            // of them. Tests should look for the addresses they set themselves.
            for (QMLocation* place : objectsAs<QMLocation>(result->objects))
                names.insert(place->address().isNull() ? QStringLiteral("(detailed)") : place->address(),
                    place->placeName().isNull() ? QStringLiteral("(gps only)") : place->placeName());
        });
        return names;
    }
};

TEST_F(QMMissingMetadataFetcherTest, gps_only_locations_of_the_users_quiet_entries_are_geocoded_and_replaced)
{
    fakeplaces::ScriptedDetailsLookup lookup { QStringLiteral("Detailed") };
    QMLocation* quiet = location(QStringLiteral("quiet"), 47.1, 8.1);
    QMEntry* quietEntry = entry(quiet, 5 * kSecondsPerDay);
    entry(location(QStringLiteral("recent"), 47.2, 8.2), 3 * kSecondsPerDay);
    // Close to zero but not equal to it, so a plain comparison with 0 would not leave this
    // location out.
    entry(location(QStringLiteral("null island"), 0.000001, 0.000002), 5 * kSecondsPerDay);
    // One entry by someone else is enough to keep a shared location as it is, even though the
    // other entry would qualify alone.
    QMLocation* shared = location(QStringLiteral("shared"), 47.3, 8.3);
    entry(shared, 5 * kSecondsPerDay);
    entry(shared, 5 * kSecondsPerDay, QStringLiteral("someone else"));
    entry(location(QStringLiteral("own remote"), 47.4, 8.4), 5 * kSecondsPerDay, QStringLiteral("me"));
    // No entry points at this location; it is found through the visit alone.
    QMLocation* visitOnly = location(QStringLiteral("visit only"), 47.5, 8.5);
    visit(QStringLiteral("at visit-only"), 47.5, 8.5)->setPossiblyDetachedValue(visitOnly, QStringLiteral("location"));

    tick(lookup, 3);
    EXPECT_EQ(lookup.askedCount(), 3) << "quiet, own remote and visit only";
    const QMap<QString, QString> names = placeNamesByAddress();
    EXPECT_FALSE(names.contains(QStringLiteral("quiet")));
    EXPECT_FALSE(names.contains(QStringLiteral("own remote")));
    EXPECT_FALSE(names.contains(QStringLiteral("visit only")));
    for (const char* left : { "recent", "null island", "shared" })
        EXPECT_EQ(names.value(QString::fromLatin1(left)), QStringLiteral("(gps only)")) << left;
    EXPECT_EQ(placesOfVisits().value(QStringLiteral("at visit-only")), QStringLiteral("Detailed"));

    // The fetcher saved through another context, so the main context must drop its old values
    // before quietEntry can show the replacement.
    main().refreshAllObjects();
    ASSERT_NE(quietEntry->location(), nullptr);
    EXPECT_EQ(quietEntry->location()->placeName(), QStringLiteral("Detailed"));
}

TEST_F(QMMissingMetadataFetcherTest, visits_without_a_location_get_one_from_their_coordinate_or_go_at_zero_zero)
{
    fakeplaces::ScriptedDetailsLookup lookup { QStringLiteral("Detailed") };
    visit(QStringLiteral("placeless"), 46.0, 7.0);
    visit(QStringLiteral("zero"), 0, 0);
    // A latitude of 0 alone is a valid place on the equator; only a visit with both values at zero
    // is removed.
    visit(QStringLiteral("near zero"), 0, 0.5);
    QMVisit* others = visit(QStringLiteral("others"), 46.5, 7.5);
    // The entry ties the visit to another creator, so the visit is neither given a location nor
    // looked up.
    entry(nullptr, 5 * kSecondsPerDay, QStringLiteral("someone else"))->setVisit(others);

    tick(lookup, 2);
    const QMap<QString, QString> places = placesOfVisits();
    EXPECT_FALSE(places.contains(QStringLiteral("zero")));
    EXPECT_EQ(places.value(QStringLiteral("placeless")), QStringLiteral("Detailed"));
    EXPECT_EQ(places.value(QStringLiteral("near zero")), QStringLiteral("Detailed"));
    EXPECT_EQ(places.value(QStringLiteral("others")), QStringLiteral("(none)"));
    EXPECT_EQ(lookup.askedCount(), 2);
}

TEST_F(QMMissingMetadataFetcherTest, a_slow_lookup_is_not_started_again_and_ends_at_its_time_limit)
{
    fakeplaces::ScriptedDetailsLookup lookup { QStringLiteral("Detailed") };
    // The lookup is counted as asked but gets no answer, which leaves it pending until the clock
    // moves.
    lookup.silent = true;
    entry(location(QStringLiteral("slow"), 47.1, 8.1), 5 * kSecondsPerDay);
    QMTestStore::save(main());

    fetcher->runPasses();
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return lookup.askedCount() == 1; }));
    fetcher->runPasses();
    fetcher->runPasses();
    // The empty block waits its turn behind work already queued on the context, so the two extra
    // passes have had their chance to start a second lookup before the count is read.
    fetcher->context().performAndWait([] {});
    EXPECT_EQ(fetcher->pendingCount(), 1);

    clock->advance(QMLocationDetailsTimeLimitSeconds);
    // Checked without spinning: the timeout must have taken effect by the time advance() returns.
    EXPECT_EQ(fetcher->pendingCount(), 0);
    EXPECT_EQ(placeNamesByAddress().value(QStringLiteral("slow")), QStringLiteral("(gps only)"));
    // A lookup that timed out does not bar its location for good; the next pass asks again, which
    // makes the count 2.
    fetcher->runPasses();
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return lookup.askedCount() == 2; }));
    EXPECT_EQ(lookup.askedCount(), 2);
    // Ends the second lookup too, so none is pending when the fixture is taken down.
    clock->advance(QMLocationDetailsTimeLimitSeconds);
}

TEST_F(QMMissingMetadataFetcherTest, starting_twice_keeps_one_repeater_and_stopping_a_stopped_one_does_nothing)
{
    EXPECT_FALSE(fetcher->isUpdatingMetadata());
    fetcher->stopUpdatingMetadata();
    fetcher->startUpdatingMetadata();
    fetcher->startUpdatingMetadata();
    EXPECT_TRUE(fetcher->isUpdatingMetadata());
    // A single stop has to undo both starts.
    fetcher->stopUpdatingMetadata();
    EXPECT_FALSE(fetcher->isUpdatingMetadata());
}

} // namespace
