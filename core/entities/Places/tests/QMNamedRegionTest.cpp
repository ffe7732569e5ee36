// Named regions: the 40-metre boundary, the nearest region, look-ups by
// name, the shared lookup context and its cache, matching locations, and
// the sync bookkeeping of a region's saves and deletion.

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>

namespace {

using placestest::offsetCoordinate;

// Regions and locations are created in the main context of a test stack that is also installed as
// the shared one. Two paths lead from a point to a region: namedRegionForCoordinate() searches the
// context it is given, while nameForLocation() uses the lookup context of the shared stack and
// sees regions once they are saved. Distances are laid out in metres north and east of one centre,
// and the radius is a static setting common to the regions, not a value stored with each.
class QMNamedRegionTest : public ::testing::Test {
protected:
    // The radius and the region lookup are static and outlive the fixture. Without the reset, a
    // test that sets the radius to 100 would change the results of the next one. TearDown runs
    // before the members are destroyed, so the lookup is dropped while its stack still exists.
    void TearDown() override
    {
        QMNamedRegion::setDefaultRadius(40);
        QMNamedRegion::resetRegionLookup();
    }

    platform::ManagedObjectContext& context() { return stack->mainContext(); }
    // The region is inserted but not saved. Tests that go through the lookup context have to save
    // first.
    QMNamedRegion* region(const QString& name, const QMLocationCoordinate2D& centre)
    {
        return QMNamedRegion::insert(context(), name, centre);
    }
    QMLocation* locationAt(const QMLocationCoordinate2D& where)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(where.latitude);
        location->setLongitudeValue(where.longitude);
        return location;
    }

    const QMLocationCoordinate2D centre { 51.5, -0.12 };
    // Declared before stack, which is initialised from it; members are initialised in the order of
    // declaration.
    QMSharedTestStoreStack shared;
    // A second owner of the stack, so the store and context() stay usable after a test removes the
    // shared stack.
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
};

TEST_F(QMNamedRegionTest, inside_means_strictly_less_than_the_radius)
{
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    EXPECT_EQ(home->radius(), 40.0);
    // The diagonal pairs show that the true distance counts, not each axis by itself: 28 and 28
    // give about 39.6 metres, inside, while 29 and 29 give about 41.0, outside.
    const struct {
        double north, east;
        bool inside;
    } cases[] = {
        { 0, 0, true },
        { 39.9, 0, true },
        { 40.1, 0, false },
        { -39.9, 0, true },
        { 0, 39.9, true },
        { 0, -40.1, false },
        { 28, 28, true },
        { 29, 29, false },
    };
    for (const auto& c : cases) {
        const QMLocationCoordinate2D where = offsetCoordinate(centre, c.north, c.east);
        EXPECT_EQ(home->contains(where), c.inside) << c.north << "," << c.east;
        EXPECT_EQ(home->contains(locationAt(where)), c.inside) << c.north << "," << c.east;
        // With a single region the result is either home or null, so comparing with home gives
        // inside or outside. The region has not been saved, so the search covers pending objects
        // of the context too.
        EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(where, context()) == home, c.inside);
    }

    // Exactly at the radius is outside: with the radius set to a point's
    // own distance it is out, a hair more and it is in.
    const QMLocationCoordinate2D edge = offsetCoordinate(centre, 40);
    // The limit is taken from the measured distance because an offset of 40 metres need not come
    // back as exactly 40.0, and then the equal case would not be tested.
    const double distance = home->distanceFromCenter(edge);
    QMNamedRegion::setDefaultRadius(distance);
    EXPECT_FALSE(home->contains(edge));
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(edge, context()), nullptr);
    // This is the smallest double above the distance. Changing the setting takes effect at once on
    // the existing region.
    QMNamedRegion::setDefaultRadius(std::nextafter(distance, 100.0));
    EXPECT_TRUE(home->contains(edge));
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(edge, context()), home);
}

TEST_F(QMNamedRegionTest, the_nearest_centre_wins_and_ties_keep_store_order)
{
    // The centres are 40 metres apart, so a point 5 metres east of the middle is 15 metres from
    // East and 25 from West. It lies inside both circles, and the distance has to decide.
    QMNamedRegion* west = region(QStringLiteral("West"), offsetCoordinate(centre, 0, -20));
    QMNamedRegion* east = region(QStringLiteral("East"), offsetCoordinate(centre, 0, 20));
    QMTestStore::save(context());
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(offsetCoordinate(centre, 0, 5), context()), east);
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(offsetCoordinate(centre, 0, -5), context()), west);
    // Equidistant: the first the store returns.
    const QList<QMNamedRegion*> all = QMNamedRegion::allRegionsInContext(context());
    ASSERT_EQ(all.size(), 2);
    // West and Twin share one centre, so both are at distance zero and the distance cannot decide
    // between them.
    QMNamedRegion* twin = region(QStringLiteral("Twin"), west->center());
    QMTestStore::save(context());
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(west->center(), context()), west);
    EXPECT_NE(twin, west);
}

TEST_F(QMNamedRegionTest, names_are_found_exactly_or_folded)
{
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    QMNamedRegion* accented = region(QString::fromUtf8("Hôme"), offsetCoordinate(centre, 500));
    QMTestStore::save(context());
    EXPECT_EQ(QMNamedRegion::placeWithName(QStringLiteral("home"), context()), nullptr);
    EXPECT_EQ(QMNamedRegion::placeWithName(QStringLiteral("Home"), context()), home);
    // Ignoring case and accents, "home" fits both Home and Hôme. Which one is returned is left
    // open, so either is accepted.
    QMNamedRegion* folded = QMNamedRegion::placeWithNameIgnoringCase(QStringLiteral("home"), context());
    EXPECT_TRUE(folded == home || folded == accented);
    EXPECT_EQ(QMNamedRegion::placeWithNameIgnoringCase(QString::fromUtf8("HÔME"), context()) != nullptr, true);
    // The whole name has to match; a name that merely begins with a stored one is not found.
    EXPECT_EQ(QMNamedRegion::placeWithNameIgnoringCase(QStringLiteral("Homes"), context()), nullptr);
}

TEST_F(QMNamedRegionTest, a_new_region_has_an_identifier_and_an_edit_date)
{
    // Taken before the insert, so that the edit date can be bracketed between two clock readings.
    // It is set on insertion, without a save.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    EXPECT_FALSE(home->uuid().isEmpty());
    EXPECT_NE(home->uuid(), region(QStringLiteral("Other"), centre)->uuid());
    EXPECT_GE(home->userEditDate(), before);
    EXPECT_LE(home->userEditDate(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(QMNamedRegion::userEditDateKeyPath(), QStringLiteral("userEditDate"));
    EXPECT_EQ(QMNamedRegion::remoteRecordKeyPath(), QStringLiteral("remoteRecord"));
    EXPECT_EQ(QMNamedRegion::recordKind(), QStringLiteral("namedRegion"));
}

TEST_F(QMNamedRegionTest, a_rename_reaches_the_lookup_context_after_the_save)
{
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    QMTestStore::save(context());
    QMLocation* inside = locationAt(offsetCoordinate(centre, 10));
    // This call also lets the lookup read the old name, so the check after the rename shows that a
    // name already read is replaced.
    EXPECT_EQ(QMNamedRegion::nameForLocation(inside), QStringLiteral("Home"));
    // The location has no label, place name or address of its own, so the name of the region
    // around it is used instead.
    EXPECT_EQ(inside->userLabelOrPlaceNameOrAddress(), QStringLiteral("Home"));
    EXPECT_EQ(inside->displayName(), QStringLiteral("Home"));
    EXPECT_TRUE(QMNamedRegion::nameForLocation(locationAt(offsetCoordinate(centre, 60))).isNull());

    int posted = 0;
    const void* sender = nullptr;
    // The name is spelt out here, which pins the string itself; another test goes through
    // namedRegionUpdatedNotification(). No sender is given to the observer, and the handler
    // records it for the check below.
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QMNamedRegionUpdated"), nullptr, {}, [&](const platform::Notification& n) {
            ++posted;
            sender = n.object;
        });
    home->setName(QStringLiteral("Cottage"));
    QMTestStore::save(context());
    // The count is read right after the save, so the notification has to be delivered before the
    // save returns. One changed region posts once, with the region as sender.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sender, home);
    EXPECT_EQ(QMNamedRegion::nameForLocation(inside), QStringLiteral("Cottage"));

    // A region added elsewhere is found after its save, too.
    auto background = stack->store.newPrivateContext();
    // The region is saved in another context of the same store and never passes through the main
    // context. The failing ASSERT inside would leave just the lambda, not the test.
    background->performAndWait([&] {
        QMNamedRegion::insert(*background, QStringLiteral("Shop"), offsetCoordinate(centre, 1000));
        ASSERT_TRUE(background->save().ok());
    });
    EXPECT_EQ(QMNamedRegion::nameForLocation(locationAt(offsetCoordinate(centre, 1010))), QStringLiteral("Shop"));
}

TEST_F(QMNamedRegionTest, without_a_shared_stack_there_is_no_lookup)
{
    // The fixture's own pointer keeps the stack alive, so saving and searching in context() go on
    // working while the shared lookup has nothing to use.
    QMStoreStack::exchangeShared(nullptr);
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    int posted = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMNamedRegion::namedRegionUpdatedNotification(), nullptr, {}, [&](const platform::Notification&) { ++posted; });
    QMTestStore::save(context());
    // Inserting a region posts the notification as well as renaming one does, and it does not
    // depend on a shared stack.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(QMNamedRegion::regionLookupContext(), nullptr);
    // The location sits at the very centre of a saved region, so a null name can come from nothing
    // but the absent lookup context.
    EXPECT_TRUE(QMNamedRegion::nameForLocation(locationAt(centre)).isNull());
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(centre, context()), home); // any context still works
}

TEST_F(QMNamedRegionTest, matching_locations_lie_inside_the_circle_not_just_the_square)
{
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    QMLocation* north30 = locationAt(offsetCoordinate(centre, 30));
    QMLocation* corner = locationAt(offsetCoordinate(centre, 35, 35)); // about 49.5 m: in the square only
    // 45 metres east is outside the square as well as the circle. With the radius at 100 this
    // location, the corner and the one at 30 metres all match, which gives the 3 below.
    locationAt(offsetCoordinate(centre, 0, 45));
    QMTestStore::save(context());
    EXPECT_EQ(QMNamedRegion::allLocationsMatchingRegion(home, context()), QList<QMLocation*> { north30 });
    EXPECT_EQ(home->allMatchingLocations(), QList<QMLocation*> { north30 });

    QMNamedRegion::setDefaultRadius(100);
    const QList<QMLocation*> wider = home->allMatchingLocations();
    EXPECT_EQ(wider.size(), 3);
    EXPECT_TRUE(wider.contains(corner));
    EXPECT_TRUE(home->contains(corner));
    EXPECT_EQ(QMNamedRegion::namedRegionForCoordinate(corner->coordinate(), context()), home);

    // A detached copy has no context of its own, but can be searched for.
    const QMDetachedObject copy = home->copy();
    // The copy supplies the centre to search around. Its own allMatchingLocations() has no context
    // to search and returns an empty list, while the static form is told which context to use.
    auto* detached = dynamic_cast<QMNamedRegion*>(copy.get());
    ASSERT_NE(detached, nullptr);
    EXPECT_TRUE(detached->allMatchingLocations().isEmpty());
    EXPECT_EQ(QMNamedRegion::allLocationsMatchingRegion(detached, context()).size(), 3);
}

TEST_F(QMNamedRegionTest, edits_stamp_the_edit_date_except_in_automated_contexts)
{
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    // Three days back is far from the present, so a fresh stamp is easily told from a kept date
    // without comparing exact times.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    home->setUserEditDate(old);
    QMTestStore::save(context());
    EXPECT_EQ(home->userEditDate(), old); // set in the same save: it stands

    home->setName(QStringLiteral("House"));
    QMTestStore::save(context());
    EXPECT_GT(home->userEditDate(), old.addDays(2));

    // Puts the old date back. As a date set by hand stands in its own save, the next saves start
    // again from a known value.
    home->setUserEditDate(old);
    QMTestStore::save(context());
    QMRemoteRecord* record = QMRemoteRecord::insertInManagedObjectContext(&context());
    home->setRemoteRecord(record); // bookkeeping only: no edit
    QMTestStore::save(context());
    EXPECT_EQ(home->userEditDate(), old);

    // The mark belongs to the context and holds until it is cleared. While it is set, even a
    // rename leaves the edit date as it was.
    setMakesAutomatedChanges(context(), true);
    home->setName(QStringLiteral("Synced"));
    QMTestStore::save(context());
    EXPECT_EQ(home->userEditDate(), old);
    setMakesAutomatedChanges(context(), false);
}

TEST_F(QMNamedRegionTest, deleting_a_synced_region_leaves_one_tombstone)
{
    // A failed fetch returns -1, so it cannot pass for the zero tombstones expected after the
    // first deletion.
    const auto tombstones = [&] {
        const auto result = context().executeFetchRequest(QMSyncTombstone::fetchRequest());
        return result.ok() ? result->objects.size() : -1;
    };
    QMNamedRegion* synced = region(QStringLiteral("Home"), centre);
    QMRemoteRecord* record = QMRemoteRecord::insertInManagedObjectContext(&context());
    // The client ID, sync ID and kind set here are the values expected on the tombstone once the
    // region itself is gone.
    record->setClientID(synced->uuid());
    record->setSyncID(QStringLiteral("S1"));
    record->setKind(QMNamedRegion::recordKind());
    synced->setRemoteRecord(record);
    // This region has no remote record, so its deletion leaves nothing behind. It is deleted
    // first, while the tombstone count is still zero.
    QMNamedRegion* local = region(QStringLiteral("Local"), centre);
    QMTestStore::save(context());

    context().deleteObject(local);
    QMTestStore::save(context());
    EXPECT_EQ(tombstones(), 0);

    // Read before the deletion, so the expected value does not depend on a deleted object.
    const QString clientID = synced->uuid();
    context().deleteObject(synced);
    QMTestStore::save(context());
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(tombstones(), 1);
    auto* tombstone = dynamic_cast<QMSyncTombstone*>(
        context().executeFetchRequest(QMSyncTombstone::fetchRequest())->objects.first());
    EXPECT_EQ(tombstone->uuid(), clientID);
    EXPECT_EQ(tombstone->syncID(), QStringLiteral("S1"));
    EXPECT_EQ(tombstone->kind(), QStringLiteral("namedRegion"));
    EXPECT_TRUE(tombstone->deletionRequested().isValid());
}

} // namespace

namespace {

// Checked at compile time: if the region stops meeting what the syncer requires, the build fails
// here.
static_assert(QMSyncable<QMNamedRegion>);

TEST_F(QMNamedRegionTest, the_record_syncer_reads_and_writes_its_identifier_and_remote_record)
{
    using Binding = QMSyncableBinding<QMNamedRegion>;
    QMNamedRegion* home = region(QStringLiteral("Home"), centre);
    EXPECT_EQ(Binding::uuid(*home), home->uuid());
    // Replaces the uuid generated on insertion, and the change is visible through the region's own
    // getter.
    Binding::setUuid(*home, QStringLiteral("R1"));
    EXPECT_EQ(home->uuid(), QStringLiteral("R1"));
    QMRemoteRecord* record = QMRemoteRecord::insertInManagedObjectContext(&context());
    Binding::setRemoteRecord(*home, record);
    EXPECT_EQ(Binding::remoteRecord(*home), record);
    // Setting the remote record from the region's side also sets the record's link back to the
    // region.
    EXPECT_EQ(record->namedRegion(), home);
}

} // namespace
