// The region predicate selects the same locations in the store's SQL, in
// the in-memory evaluator and by the containment function.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Each test starts with a new store holding 11 latitudes by 16 longitudes, 176 locations, and one
// more without a coordinate. The first two tests turn a region into a predicate, run it through
// fetched() and compare the result as a set of pointers, which works because both sides come from
// the same main context. The last test goes the other way, from stored locations to a region.
class QMLocationRegionPredicateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& context = store.mainContext();
        // A grid over the whole world with points on and beside the edges
        // the cases below use.
        for (double latitude : { -89.0, -60.0, -5.0, -4.9, 0.0, 4.9, 5.0, 5.1, 60.0, 84.0, 86.0 }) {
            for (double longitude : { -180.0, -179.5, -175.0, -174.9, -170.0, -90.0, 0.0, 9.9, 10.0, 10.1, 90.0, 164.9,
                     165.0, 170.0, 179.5, 180.0 }) {
                QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
                location->setLatitudeValue(latitude);
                location->setLongitudeValue(longitude);
                all.append(location);
            }
        }
        // No coordinate: never inside a region.
        QMLocation::insertInManagedObjectContext(&context);
        // The location without a coordinate is saved but not put in all, so a query that picked it
        // would return a pointer that neither in-memory set can hold.
        QMTestStore::save(context);
    }

    QSet<QMLocation*> fetched(const platform::Predicate& predicate)
    {
        auto& context = store.mainContext();
        const auto result = context.executeFetchRequest(QMLocation::fetchRequestWithPredicate(predicate));
        EXPECT_TRUE(result.ok());
        QSet<QMLocation*> found;
        for (platform::ManagedObject* object : result->objects)
            found.insert(dynamic_cast<QMLocation*>(object));
        return found;
    }

    QMTestStore store;
    QList<QMLocation*> all;
};

TEST_F(QMLocationRegionPredicateTest, sql_memory_and_containment_agree)
{
    // A span is the full width, half on each side of the centre: centre 175 with span 20 runs from
    // 165 to 185, which is 165 to 180 and -180 to -175. Centre 540 is a full turn past 180, so
    // that region covers 170 to 180 and -180 to -170.
    const MKCoordinateRegion regions[] = {
        { { 0, 175 }, { 10, 20 } }, // across the 180th meridian
        { { 0, -175 }, { 10, 20 } }, // across it from the west side
        { { 0, 0 }, { 10, 360 } }, // every longitude
        { { 0, 10 }, { 10, 0 } }, // one longitude
        { { 0, 0 }, { 10, 20 } }, { { 30, -90 }, { 80, 100 } }, { { 0, 540 }, { 10, 20 } }, // centre not normalised
    };
    for (const MKCoordinateRegion& region : regions) {
        SCOPED_TRACE(testing::Message() << region.center.latitude << "," << region.center.longitude << " span "
                                        << region.span.latitudeDelta << "x" << region.span.longitudeDelta);
        const platform::Predicate predicate = QMLocation::predicateForLocationsInCoordinateRegion(region, std::nullopt);
        QSet<QMLocation*> inMemory;
        QSet<QMLocation*> contained;
        for (QMLocation* location : all) {
            if (predicate.evaluateWithObject(location->predicateSubject()))
                inMemory.insert(location);
            if (QMMKCoordinateRegionContainsCoordinate(region, location->coordinate()))
                contained.insert(location);
        }
        // Three empty sets would agree as well. For the region of zero width this also requires
        // inclusive edges, since a point has to lie at longitude 10 itself to match.
        EXPECT_FALSE(inMemory.isEmpty());
        EXPECT_EQ(fetched(predicate), inMemory);
        EXPECT_EQ(inMemory, contained);
    }
}

TEST_F(QMLocationRegionPredicateTest, the_extra_location_predicate_narrows_the_region)
{
    QMLocation* named = all.at(4 * 16 + 6); // (0, 0)
    // The grid is filled latitude by latitude, so row 4, column 6 is index 70. This check stops
    // the test if the grid is changed and the index no longer points at the origin.
    ASSERT_EQ(named->coordinate(), (QMLocationCoordinate2D { 0, 0 }));
    named->setPlaceName(QStringLiteral("Gulf"));
    QMTestStore::save(store.mainContext());
    // Grid points such as (0, 9.9) lie in the region too but have no name, so ignoring the second
    // argument would fetch more than one location.
    const platform::Predicate predicate = QMLocation::predicateForLocationsInCoordinateRegion({ { 0, 0 }, { 10, 20 } },
        platform::Expression::keyPath(QMLocationAttributes::placeName()).equalTo(QStringLiteral("Gulf")));
    EXPECT_EQ(fetched(predicate), QSet<QMLocation*> { named });
}

TEST_F(QMLocationRegionPredicateTest, bounding_region_of_stored_locations_leaves_out_the_poles)
{
    const platform::Predicate nearEquator
        = platform::Expression::keyPath(QMLocationAttributes::latitude()).lessThan(70.0)
        && platform::Expression::keyPath(QMLocationAttributes::latitude()).greaterThan(-70.0)
        && platform::Expression::keyPath(QMLocationAttributes::longitude()).greaterThanOrEqualTo(0.0)
        && platform::Expression::keyPath(QMLocationAttributes::longitude()).lessThanOrEqualTo(90.0);
    // Latitudes -60 to 60 and longitudes 0 to 90 remain. Both extents are widened by a fifth about
    // their centre: 120 becomes 144 and 90 becomes 108.
    const MKCoordinateRegion region = QMLocation::boundingRegionForLocationsInContext(store.mainContext(), nearEquator);
    EXPECT_NEAR(region.center.latitude, 0, 1e-9);
    EXPECT_NEAR(region.span.latitudeDelta, 144, 1e-9); // -60..60, padded
    EXPECT_NEAR(region.center.longitude, 45, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, 108, 1e-9);

    // 86 and -89 lie beyond the map's latitude limit: only -60..84 count
    // (centre 12, span 144 padded to 172.8, then cut at the north pole).
    const MKCoordinateRegion everything
        = QMLocation::boundingRegionForLocationsInContext(store.mainContext(), std::nullopt);
    // 12 - 86.4 is -74.4, and 12 + 86.4 is 98.4, which is cut to 90. The box from -74.4 to 90 has
    // centre 7.8 and span 164.4, so the cut moves the centre as well as the edge.
    EXPECT_NEAR(everything.center.latitude, 7.8, 1e-9);
    EXPECT_NEAR(everything.span.latitudeDelta, 164.4, 1e-9);
}

} // namespace
