// Region edges, containment across the 180th meridian, equality,
// normalisation, map rectangles and bounding regions.

#include "core/entities/Places/QMCoordinateRegion.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both deltas are full extents, not distances from the centre: a longitude delta of 20 reaches 10
// degrees to each side.
MKCoordinateRegion coordinateRegionOf(double latitude, double longitude, double latitudeDelta, double longitudeDelta)
{
    return { { latitude, longitude }, { latitudeDelta, longitudeDelta } };
}

// Compares in degrees with room for rounding only. The trace adds the label to a failure, which
// would otherwise point at these shared lines.
void expectCoordinateRegionNear(const MKCoordinateRegion& actual, const MKCoordinateRegion& expected, const char* label)
{
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.center.latitude, expected.center.latitude, 1e-9);
    EXPECT_NEAR(actual.center.longitude, expected.center.longitude, 1e-9);
    EXPECT_NEAR(actual.span.latitudeDelta, expected.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(actual.span.longitudeDelta, expected.span.longitudeDelta, 1e-9);
}

// Edges are the centre plus or minus half the span, with longitudes wrapped into (-180, 180]. For
// centre 175 and span 20 the west edge is 165, and the east edge 185 becomes -175. For centre 540
// and span 2 the edges 539 and 541 become 179 and -179.
TEST(QMCoordinateRegion, edges_wrap_into_the_half_open_interval)
{
    const struct {
        MKCoordinateRegion region;
        double west, east, north, south;
    } cases[] = {
        { coordinateRegionOf(0, 175, 10, 20), 165, -175, 5, -5 },
        { coordinateRegionOf(0, -175, 10, 20), 175, -165, 5, -5 },
        { coordinateRegionOf(0, 0, 10, 360), 180, 180, 5, -5 }, // -180 becomes 180
        { coordinateRegionOf(88, 10, 10, 4), 8, 12, 93, 83 }, // latitudes not clamped
        { coordinateRegionOf(0, 540, 2, 2), 179, -179, 1, -1 }, // wrapped as often as needed
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(QMMKCoordinateRegionWestmostLongitude(c.region), c.west);
        EXPECT_DOUBLE_EQ(QMMKCoordinateRegionEastmostLongitude(c.region), c.east);
        EXPECT_DOUBLE_EQ(QMMKCoordinateRegionNorthmostLatitude(c.region), c.north);
        EXPECT_DOUBLE_EQ(QMMKCoordinateRegionSouthmostLatitude(c.region), c.south);
    }
    // The corners run north-west, north-east, south-east, south-west. The eastern ones carry the
    // wrapped -175, not 185.
    const MKPolygon polygon = QMMKPolygonFromRegion(coordinateRegionOf(0, 175, 10, 20));
    EXPECT_EQ(polygon.points[0], (QMLocationCoordinate2D { 5, 165 }));
    EXPECT_EQ(polygon.points[1], (QMLocationCoordinate2D { 5, -175 }));
    EXPECT_EQ(polygon.points[2], (QMLocationCoordinate2D { -5, -175 }));
    EXPECT_EQ(polygon.points[3], (QMLocationCoordinate2D { -5, 165 }));
}

// A region across the meridian has a west edge greater than its east edge, 165 and -175 in the
// first rows, so 179 and -178 are inside and 0 is not. Spans of 360 and 0 both have equal edges
// (180 and 180, 10 and 10), so the edges alone can't tell the whole world from a single longitude;
// rows for both keep them apart.
TEST(QMCoordinateRegion, containment_handles_the_180th_meridian_and_whole_world)
{
    const struct {
        MKCoordinateRegion region;
        QMLocationCoordinate2D coordinate;
        bool inside;
    } cases[] = {
        { coordinateRegionOf(0, 175, 10, 20), { 0, 179 }, true },
        { coordinateRegionOf(0, 175, 10, 20), { 0, -178 }, true },
        { coordinateRegionOf(0, 175, 10, 20), { 0, 0 }, false },
        { coordinateRegionOf(0, 175, 10, 20), { 0, -175 }, true }, // the east edge
        { coordinateRegionOf(0, 175, 10, 20), { 0, -174.9 }, false },
        { coordinateRegionOf(0, -175, 10, 20), { 0, -170 }, true },
        { coordinateRegionOf(0, -175, 10, 20), { 0, 176 }, true },
        { coordinateRegionOf(0, -175, 10, 20), { 0, 0 }, false },
        { coordinateRegionOf(0, 0, 10, 360), { 0, 0 }, true }, // every longitude
        { coordinateRegionOf(0, 0, 10, 360), { 0, -179.5 }, true },
        { coordinateRegionOf(0, 0, 10, 20), { 5, 10 }, true }, // corners are inside
        { coordinateRegionOf(0, 0, 10, 20), { 5.0001, 0 }, false },
        { coordinateRegionOf(0, 0, 10, 20), { -5.0001, 0 }, false },
        { coordinateRegionOf(0, 10, 10, 0), { 0, 10 }, true }, // a zero-width region: its one longitude
        { coordinateRegionOf(0, 10, 10, 0), { 0, 11 }, false },
        { coordinateRegionOf(0, 540, 10, 20), { 0, 175 }, true }, // an unnormalised centre frames 180
        { coordinateRegionOf(0, 540, 10, 20), { 0, 0 }, false },
    };
    for (const auto& c : cases) {
        // The rows have no labels, so the trace names the failing one by its centre longitude,
        // span and coordinate.
        SCOPED_TRACE(testing::Message() << c.region.center.longitude << "/" << c.region.span.longitudeDelta << " at "
                                        << c.coordinate.latitude << "," << c.coordinate.longitude);
        EXPECT_EQ(QMMKCoordinateRegionContainsCoordinate(c.region, c.coordinate), c.inside);
    }
}

// Differences of 0.0005 in all four values still count as equal, while 0.002 in a single one does
// not. The exact limit between them is not tested.
TEST(QMCoordinateRegion, equality_tolerates_less_than_a_thousandth)
{
    const MKCoordinateRegion base = coordinateRegionOf(10, 20, 3, 4);
    EXPECT_TRUE(QMMKCoordinateRegionEqualsRegion(base, coordinateRegionOf(10.0005, 20.0005, 3.0005, 4.0005)));
    EXPECT_FALSE(QMMKCoordinateRegionEqualsRegion(base, coordinateRegionOf(10, 20, 3, 4.002)));
    EXPECT_FALSE(QMMKCoordinateRegionEqualsRegion(base, coordinateRegionOf(10.002, 20, 3, 4)));
}

// A span that passes a pole is cut there and the centre moves. Latitude 89 with span 4 covers 87
// to 91; cut at 90 it has span 3 and centre 88.5. With scaling the longitude span shrinks in
// proportion, 10 * 3 / 4 = 7.5; without it, 10 stays. A centre of -540 becomes -180 here, whereas
// the edge functions turn -180 into 180.
TEST(QMCoordinateRegion, normalisation_wraps_clamps_and_cuts_at_the_poles)
{
    const struct {
        MKCoordinateRegion input;
        bool scale;
        MKCoordinateRegion expected;
    } cases[] = {
        { coordinateRegionOf(89, 0, 4, 10), true, coordinateRegionOf(88.5, 0, 3, 7.5) },
        { coordinateRegionOf(89, 0, 4, 10), false, coordinateRegionOf(88.5, 0, 3, 10) },
        // The south cut keeps the north edge (89 - 1 = 88 before and after).
        { coordinateRegionOf(-89, 0, 4, 10), true, coordinateRegionOf(-88.5, 0, 3, 7.5) },
        { coordinateRegionOf(0, 540, 1, 1), false, coordinateRegionOf(0, 180, 1, 1) },
        { coordinateRegionOf(0, -540, 1, 1), false, coordinateRegionOf(0, -180, 1, 1) },
        { coordinateRegionOf(0, 0, 200, 400), false, coordinateRegionOf(0, 0, 180, 360) },
        { coordinateRegionOf(95, 0, 0, 1), false, coordinateRegionOf(90, 0, 0, 1) },
    };
    for (const auto& c : cases) {
        const MKCoordinateRegion normalised = QMMKCoordinateRegionNormalize(c.input, c.scale);
        expectCoordinateRegionNear(normalised, c.expected, "normalise");
        // Checked for each row besides the expected values: no result may reach past a pole, apart
        // from rounding.
        EXPECT_LE(QMMKCoordinateRegionNorthmostLatitude(normalised), 90 + 1e-9);
        EXPECT_GE(QMMKCoordinateRegionSouthmostLatitude(normalised), -90 - 1e-9);
    }
}

// The world is a square of 2^28 = 268435456 points, so the equator and the zero meridian meet at
// half of that, 134217728. The origin is the north-west corner and y grows southwards. Latitude
// ends at about 85.05, where the projection becomes square.
TEST(QMCoordinateRegion, map_points_are_web_mercator_on_a_world_of_2_to_the_28)
{
    const MKMapRect world = MKMapRectWorld();
    EXPECT_EQ(world.size.width, 268435456.0);
    const MKMapPoint centre = MKMapPointForCoordinate({ 0, 0 });
    EXPECT_DOUBLE_EQ(centre.x, 134217728.0);
    EXPECT_NEAR(centre.y, 134217728.0, 1e-6);
    const MKMapPoint northWest = MKMapPointForCoordinate({ 85.0511287798066, -180 });
    EXPECT_NEAR(northWest.x, 0, 1e-6);
    EXPECT_NEAR(northWest.y, 0, 1e-3);
    // Projecting and converting back must return the same coordinate.
    const QMLocationCoordinate2D back = MKCoordinateForMapPoint(MKMapPointForCoordinate({ 48.1, 11.5 }));
    EXPECT_NEAR(back.latitude, 48.1, 1e-9);
    EXPECT_NEAR(back.longitude, 11.5, 1e-9);

    const MKCoordinateRegion worldRegion = MKCoordinateRegionForMapRect(world);
    EXPECT_NEAR(worldRegion.center.latitude, 0, 1e-9);
    EXPECT_NEAR(worldRegion.span.latitudeDelta, 2 * 85.0511287798066, 1e-6);
    EXPECT_DOUBLE_EQ(worldRegion.span.longitudeDelta, 360);

    // From the north-west to the south-east corner, not wrapped.
    const MKMapRect rect = QMMKMapRectFromCoordinateRegion(coordinateRegionOf(0, 0, 20, 90));
    // The region spans 20 by 90 degrees around zero, so its corners are 10, -45 and -10, 45. As y
    // grows southwards, b.y - a.y is positive.
    const MKMapPoint a = MKMapPointForCoordinate({ 10, -45 });
    const MKMapPoint b = MKMapPointForCoordinate({ -10, 45 });
    EXPECT_DOUBLE_EQ(rect.origin.x, a.x);
    EXPECT_DOUBLE_EQ(rect.origin.y, a.y);
    EXPECT_DOUBLE_EQ(rect.size.width, b.x - a.x);
    EXPECT_DOUBLE_EQ(rect.size.height, b.y - a.y);
}

// The distances are full extents, so each edge lies 500 from the centre. At latitude 52.52 a
// degree of longitude is much shorter than one of latitude, so the east check fails if both are
// converted alike.
TEST(QMCoordinateRegion, a_region_from_distances_reaches_that_far_on_the_ellipsoid)
{
    const QMLocationCoordinate2D centre { 52.52, 13.405 };
    const MKCoordinateRegion region = MKCoordinateRegionMakeWithDistance(centre, 1000, 1000);
    const double north = QMMKCoordinateRegionNorthmostLatitude(region);
    const double east = QMMKCoordinateRegionEastmostLongitude(region);
    EXPECT_NEAR(QMLocationCoordinateDistance(centre, { north, centre.longitude }), 500, 0.5);
    EXPECT_NEAR(QMLocationCoordinateDistance(centre, { centre.latitude, east }), 500, 0.5);
}

// The spans are the extent of the points times 1.2, and at least 0.0002: 10 degrees give 12, and
// 170 to -170, 20 apart across the meridian, give 24. In the wide row the extent is 160, giving
// 192, and the centre is the mean longitude, (-80 + 70 + 80) / 3, not the middle of the extent.
TEST(QMCoordinateRegion, bounding_regions)
{
    const struct {
        const char* label;
        QList<QMLocationCoordinate2D> coordinates;
        MKCoordinateRegion expected;
    } cases[] = {
        { "across 180", { { 0, 170 }, { 0, -170 } }, coordinateRegionOf(0, 180, 0.0002, 24) },
        { "plain", { { 10, 0 }, { 20, 10 } }, coordinateRegionOf(15, 5, 12, 12) },
        { "single", { { 48.1, 11.5 } }, coordinateRegionOf(48.1, 11.5, 0.0002, 0.0002) },
        { "wide: the average", { { 0, -80 }, { 0, 70 }, { 0, 80 } }, coordinateRegionOf(0, 70.0 / 3, 0.0002, 192) },
        { "wide across 180", { { 0, -100 }, { 0, 100 } }, coordinateRegionOf(0, 180, 0.0002, 192) },
        { "empty", {}, coordinateRegionOf(0, 0, 0.0002, 0.0002) },
    };
    for (const auto& c : cases)
        expectCoordinateRegionNear(QMLocation::boundingRegionForCoordinates(c.coordinates), c.expected, c.label);
}

// Each span is raised on its own and only when it is less than the minimum. Comparisons with NaN
// are false, so a NaN minimum changes nothing.
TEST(QMCoordinateRegion, normalize_deltas_only_raises_spans_below_the_minimum)
{
    const double nan = std::nan("");
    const struct {
        const char* label;
        double minimum, latitude, longitude;
        double expectedLatitude, expectedLongitude;
    } cases[] = {
        { "latitude raised", 0.01, 0.005, 0.02, 0.01, 0.02 },
        { "longitude raised", 0.01, 0.02, 0.005, 0.02, 0.01 },
        { "exactly the minimum", 0.01, 0.01, 0.01, 0.01, 0.01 },
        { "negative raised", 0.01, -3, 5, 0.01, 5 },
        { "NaN minimum", nan, 0.005, 0.02, 0.005, 0.02 },
    };
    for (const auto& c : cases) {
        // normalizeDeltas changes the region in place, so each row starts from a new one.
        MKCoordinateRegion region { { 48.1, 11.5 }, { c.latitude, c.longitude } };
        normalizeDeltas(region, c.minimum);
        // Exact comparison is right here, as a span is either left untouched or set to the minimum
        // itself.
        EXPECT_EQ(region.span.latitudeDelta, c.expectedLatitude) << c.label;
        EXPECT_EQ(region.span.longitudeDelta, c.expectedLongitude) << c.label;
        EXPECT_EQ(region.center.latitude, 48.1) << c.label;
        EXPECT_EQ(region.center.longitude, 11.5) << c.label;
    }
    MKCoordinateRegion nanSpan { { 0, 0 }, { nan, 0.02 } };
    normalizeDeltas(nanSpan, 0.01);
    // NaN is unequal to itself, so this case can't be a row of the table above.
    EXPECT_TRUE(std::isnan(nanSpan.span.latitudeDelta));
}

} // namespace
