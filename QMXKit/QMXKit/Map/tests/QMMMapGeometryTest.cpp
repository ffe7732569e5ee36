// The tile map's maths: scales per zoom, tile levels, view points and
// coordinates both ways (across the 180th meridian too), the tiles that
// cover a view, fitting a rectangle with padding and a ground floor, and
// the region a view shows.

#include "QMXKit/Map/QMMMapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QMMMapGeometry, map_points_per_pixel_halve_with_each_zoom_level)
{
    struct Case {
        double zoom;
        double expected;
    };
    const Case cases[] = { { 0, 1048576 }, { 1, 524288 }, { 10, 1024 }, { 20, 1 }, { 2.5, 1048576 / std::exp2(2.5) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(QMMMapPointsPerPixel(c.zoom), c.expected);
        EXPECT_NEAR(QMMZoomForMapPointsPerPixel(c.expected), c.zoom, 1e-12);
    }
}

TEST(QMMMapGeometry, tile_level_is_the_nearest_whole_level_within_the_servers_levels)
{
    struct Case {
        double zoom;
        int level;
    };
    const Case cases[] = { { 0, 0 }, { 2.4, 2 }, { 2.5, 3 }, { -3, 0 }, { 19.6, 19 }, { 25, 19 }, { NAN, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(QMMTileZoomForZoom(c.zoom), c.level);
    }
}

TEST(QMMMapGeometry, coordinates_map_to_view_points_and_back)
{
    // The whole world in a 256-pixel view at zoom 0.
    const QMMMapViewport world(MKMapPoint { kQMMapWorldSide / 2, kQMMapWorldSide / 2 }, 0, QSizeF(256, 256));
    struct Case {
        QMLocationCoordinate2D coordinate;
        QPointF point;
    };
    const Case cases[] = {
        { { 0, 0 }, { 128, 128 } },
        { { 0, 90 }, { 192, 128 } },
        { { 0, -90 }, { 64, 128 } },
        { { 85.0511287798, -179.999999 }, { 0, 0 } },
        { { -85.0511287798, 0 }, { 128, 256 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coordinate.latitude << "," << c.coordinate.longitude);
        const QPointF point = world.viewPointForCoordinate(c.coordinate);
        EXPECT_NEAR(point.x(), c.point.x(), 1e-4);
        EXPECT_NEAR(point.y(), c.point.y(), 1e-4);
        const QMLocationCoordinate2D back = world.coordinateForViewPoint(point);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-6);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-6);
    }
}

TEST(QMMMapGeometry, a_point_across_the_180th_meridian_is_drawn_beside_the_centre)
{
    QMMMapViewport viewport;
    viewport.setSize(QSizeF(400, 300));
    viewport.setZoom(6);
    viewport.setCenter(MKMapPointForCoordinate({ 0, 179 }));
    const QPointF east = viewport.viewPointForCoordinate({ 0, -179 });
    const QPointF west = viewport.viewPointForCoordinate({ 0, 177 });
    // Two degrees of longitude either way: the same distance, on opposite sides.
    EXPECT_GT(east.x(), 200);
    EXPECT_LT(west.x(), 200);
    EXPECT_NEAR(east.x() - 200, 200 - west.x(), 1e-6);
    EXPECT_NEAR(east.x() - 200, 2.0 / 360 * 256 * 64, 1e-6);
}

TEST(QMMMapGeometry, tiles_cover_the_view_and_wrap_around_the_world)
{
    QMMMapViewport viewport(MKMapPoint { kQMMapWorldSide / 2, kQMMapWorldSide / 2 }, 1, QSizeF(512, 512));
    QList<QMMMapViewport::PlacedTile> tiles = viewport.tilesCovering(1);
    ASSERT_EQ(tiles.size(), 4);
    QSet<QPair<int, int>> keys;
    for (const auto& tile : tiles) {
        EXPECT_EQ(tile.key.z, 1);
        EXPECT_EQ(tile.rect.size(), QSizeF(256, 256));
        EXPECT_EQ(tile.rect.topLeft(), QPointF(tile.key.x * 256, tile.key.y * 256));
        keys.insert({ tile.key.x, tile.key.y });
    }
    EXPECT_EQ(keys.size(), 4);

    // A view wider than the world at zoom 0 shows the one tile several times.
    const QMMMapViewport wide(MKMapPoint { kQMMapWorldSide / 2, kQMMapWorldSide / 2 }, 0, QSizeF(700, 256));
    tiles = wide.tilesCovering(0);
    ASSERT_EQ(tiles.size(), 3);
    QList<double> lefts;
    for (const auto& tile : tiles) {
        EXPECT_EQ(tile.key, (QMMTileKey { 0, 0, 0 }));
        lefts.append(tile.rect.left());
    }
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (QList<double> { -34, 222, 478 }));
    // The first tile drawn is the one under the centre.
    EXPECT_EQ(tiles.first().rect.left(), 222);

    // Half a tile west of the world's edge at zoom 2: tile x 3 on the west side.
    QMMMapViewport edge(MKMapPoint { 0, kQMMapWorldSide / 2 }, 2, QSizeF(256, 256));
    tiles = edge.tilesCovering(2);
    QSet<int> xs;
    for (const auto& tile : tiles)
        xs.insert(tile.key.x);
    EXPECT_EQ(xs, (QSet<int> { 3, 0 }));
}

TEST(QMMMapGeometry, fitting_leaves_the_padding_free_and_keeps_the_ground_floor)
{
    const QSizeF size(400, 300);
    const QMarginsF padding(50, 50, 50, 50);
    // 1000 x 1000 map points into 300 x 200 pixels: the height decides.
    const MKMapRect rect { MKMapPoint { kQMMapWorldSide / 2, kQMMapWorldSide / 2 }, MKMapSize { 1000, 1000 } };
    QMMMapViewport fitted = QMMMapViewport::fitting(rect, size, padding, 0);
    EXPECT_NEAR(fitted.mapPointsPerPixel(), 5, 1e-9);
    const QPointF topLeft = fitted.viewPointForMapPoint(rect.origin);
    const QPointF bottomRight
        = fitted.viewPointForMapPoint(MKMapPoint { rect.origin.x + rect.size.width, rect.origin.y + rect.size.height });
    EXPECT_NEAR(topLeft.y(), 50, 1e-6);
    EXPECT_NEAR(bottomRight.y(), 250, 1e-6);
    EXPECT_NEAR(topLeft.x(), 100, 1e-6);
    EXPECT_NEAR(bottomRight.x(), 300, 1e-6);

    // The same small rectangle with a 2,500 m floor: the view's shorter
    // side covers 2,500 m and the rectangle stays in the middle.
    fitted = QMMMapViewport::fitting(rect, size, padding, 2500);
    EXPECT_NEAR(fitted.altitude(), 2500, 1e-6);
    EXPECT_NEAR(fitted.viewPointForMapPoint(MKMapPoint { rect.origin.x + 500, rect.origin.y + 500 }).x(), 200, 1e-6);

    // A large rectangle is not held back by the floor.
    const MKMapRect large { MKMapPoint { 1000000, 1000000 }, MKMapSize { 3000000, 1500000 } };
    fitted = QMMMapViewport::fitting(large, size, padding, 2500);
    EXPECT_NEAR(fitted.mapPointsPerPixel(), 10000, 1e-6);
    EXPECT_GT(fitted.altitude(), 2500);

    // Uneven padding shifts the rectangle away from the larger side.
    fitted = QMMMapViewport::fitting(rect, size, QMarginsF(0, 100, 0, 0), 0);
    EXPECT_NEAR(fitted.viewPointForMapPoint(rect.origin).y(), 100, 1e-6);
}

TEST(QMMMapGeometry, the_region_of_a_view_has_the_views_edges)
{
    QMMMapViewport viewport;
    viewport.setSize(QSizeF(400, 300));
    viewport.setZoom(8);
    viewport.setCenter(MKMapPointForCoordinate({ 48.2, 16.37 }));
    const MKCoordinateRegion region = viewport.region();
    const QMLocationCoordinate2D northWest = viewport.coordinateForViewPoint(QPointF(0, 0));
    const QMLocationCoordinate2D southEast = viewport.coordinateForViewPoint(QPointF(400, 300));
    EXPECT_NEAR(QMMKCoordinateRegionNorthmostLatitude(region), northWest.latitude, 1e-9);
    EXPECT_NEAR(QMMKCoordinateRegionSouthmostLatitude(region), southEast.latitude, 1e-9);
    EXPECT_NEAR(QMMKCoordinateRegionWestmostLongitude(region), northWest.longitude, 1e-9);
    EXPECT_NEAR(QMMKCoordinateRegionEastmostLongitude(region), southEast.longitude, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, 400.0 / (256 * 256) * 360, 1e-9);
}

TEST(QMMMapGeometry, zooming_around_a_point_keeps_the_place_under_it)
{
    QMMMapViewport viewport;
    viewport.setSize(QSizeF(400, 300));
    viewport.setZoom(5);
    viewport.setCenter(MKMapPointForCoordinate({ 40, -3 }));
    const QPointF anchor(310, 40);
    const QMLocationCoordinate2D before = viewport.coordinateForViewPoint(anchor);
    viewport.zoomAroundViewPoint(7.5, anchor);
    EXPECT_DOUBLE_EQ(viewport.zoom(), 7.5);
    const QMLocationCoordinate2D after = viewport.coordinateForViewPoint(anchor);
    EXPECT_NEAR(after.latitude, before.latitude, 1e-9);
    EXPECT_NEAR(after.longitude, before.longitude, 1e-9);
}

TEST(QMMMapGeometry, altitude_is_the_ground_the_views_height_covers)
{
    QMMMapViewport viewport;
    viewport.setSize(QSizeF(400, 300));
    viewport.setCenter(MKMapPointForCoordinate({ 60, 10 }));
    viewport.setAltitude(22000);
    EXPECT_NEAR(viewport.altitude(), 22000, 1e-6);
    // At 60 degrees a map point covers half the ground it covers at the equator.
    EXPECT_NEAR(viewport.mapPointsPerPixel() * 300 * QMMMetersPerMapPointAtLatitude(60), 22000, 1e-6);
    EXPECT_NEAR(QMMMetersPerMapPointAtLatitude(60) * 2, QMMMetersPerMapPointAtLatitude(0), 1e-9);
    const double zoom = viewport.zoom();
    viewport.setAltitude(22000 / 6.0);
    EXPECT_NEAR(viewport.zoom() - zoom, std::log2(6.0), 1e-9);
}

TEST(QMMMapGeometry, the_rectangle_of_coordinates_takes_the_short_way_round)
{
    const MKMapRect across = QMMMapRectForCoordinates({ { 10, 179 }, { -10, -179 } });
    EXPECT_NEAR(across.size.width, 2.0 / 360 * kQMMapWorldSide, 1e-3);
    EXPECT_NEAR(across.origin.x, MKMapPointForCoordinate({ 0, 179 }).x, 1e-3);
    const MKMapRect plain = QMMMapRectForCoordinates({ { 10, -20 }, { -10, 30 }, { 0, 0 } });
    EXPECT_NEAR(plain.size.width, 50.0 / 360 * kQMMapWorldSide, 1e-3);
    EXPECT_NEAR(plain.origin.y, MKMapPointForCoordinate({ 10, 0 }).y, 1e-3);
    EXPECT_NEAR(plain.size.height, MKMapPointForCoordinate({ -10, 0 }).y - MKMapPointForCoordinate({ 10, 0 }).y, 1e-3);
    const MKMapRect single = QMMMapRectForCoordinates({ { 5, 5 } });
    EXPECT_EQ(single.size.width, 0);
    EXPECT_EQ(single.size.height, 0);
}

} // namespace
