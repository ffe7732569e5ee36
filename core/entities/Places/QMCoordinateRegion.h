#pragma once
// Map regions: a centre with latitude and longitude spans in degrees, the
// flat map-point space of the map (Web Mercator, a world of 2^28 points a
// side) and its rectangles, and the region functions lists and maps use.
//
// Edge longitudes are wrapped into (-180, 180]; a region whose west edge
// is not below its east edge crosses the 180th meridian (or spans every
// longitude).

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <array>

struct MKCoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const MKCoordinateSpan&) const = default;
};

struct MKCoordinateRegion {
    QMLocationCoordinate2D center;
    MKCoordinateSpan span;
    bool operator==(const MKCoordinateRegion&) const = default;
};

struct MKMapPoint {
    double x = 0;
    double y = 0;
};

struct MKMapSize {
    double width = 0;
    double height = 0;
};

struct MKMapRect {
    MKMapPoint origin;
    MKMapSize size;
};

// The corners of a region as a closed outline: north-west, north-east,
// south-east, south-west.
struct MKPolygon {
    std::array<QMLocationCoordinate2D, 4> points;
};

// The coordinate that stands for "no coordinate": (-180, -180).
inline constexpr QMLocationCoordinate2D kQMLocationCoordinate2DInvalid { -180, -180 };

// Side of the square world in map points (2^28).
inline constexpr double kQMMapWorldSide = 268435456.0;

// The world as a map rectangle: origin (0, 0), 2^28 points a side.
QMCOREENTITIES_EXPORT MKMapRect MKMapRectWorld();
// Web-Mercator map point of a coordinate; latitudes beyond the map's limit
// (about 85.05 degrees) land outside the world's rectangle.
QMCOREENTITIES_EXPORT MKMapPoint MKMapPointForCoordinate(const QMLocationCoordinate2D& coordinate);
QMCOREENTITIES_EXPORT QMLocationCoordinate2D MKCoordinateForMapPoint(const MKMapPoint& point);
// The region a map rectangle covers; for the world: centre (0, 0), spans
// (2 x 85.0511..., 360).
QMCOREENTITIES_EXPORT MKCoordinateRegion MKCoordinateRegionForMapRect(const MKMapRect& rect);
// A region `latitudeMeters` tall and `longitudeMeters` wide around `center`,
// measured on the WGS-84 ellipsoid (along the meridian and the parallel).
QMCOREENTITIES_EXPORT MKCoordinateRegion MKCoordinateRegionMakeWithDistance(
    const QMLocationCoordinate2D& center, double latitudeMeters, double longitudeMeters);

// Centre longitude -/+ half the longitude span, wrapped into (-180, 180].
QMCOREENTITIES_EXPORT double QMMKCoordinateRegionWestmostLongitude(const MKCoordinateRegion& region);

// Raises each span below `minimum` to it (strictly below; NaN on either
// side changes nothing). The centre is untouched and nothing is capped: it
// is not QMMKCoordinateRegionNormalize.
QMCOREENTITIES_EXPORT void normalizeDeltas(MKCoordinateRegion& region, double minimum);
QMCOREENTITIES_EXPORT double QMMKCoordinateRegionEastmostLongitude(const MKCoordinateRegion& region);
// Centre latitude +/- half the latitude span, not clamped.
QMCOREENTITIES_EXPORT double QMMKCoordinateRegionNorthmostLatitude(const MKCoordinateRegion& region);
QMCOREENTITIES_EXPORT double QMMKCoordinateRegionSouthmostLatitude(const MKCoordinateRegion& region);

// The longitudes a region frames: between its west and east edge, across
// the 180th meridian (at or east of the west edge or at or west of the east
// edge), or all of them (a span of 360 degrees or more). A span of 0 frames
// the one longitude of its centre.
struct QMRegionLongitudeRange {
    enum class Kind { Between, Across180, All };
    double west = 0;
    double east = 0;
    Kind kind = Kind::Between;
};
QMCOREENTITIES_EXPORT QMRegionLongitudeRange QMMKCoordinateRegionLongitudeRange(const MKCoordinateRegion& region);

QMCOREENTITIES_EXPORT MKPolygon QMMKPolygonFromRegion(const MKCoordinateRegion& region);
// Edges are inside; a region crossing the 180th meridian contains the
// longitudes at or east of its west edge and at or west of its east edge.
QMCOREENTITIES_EXPORT bool QMMKCoordinateRegionContainsCoordinate(
    const MKCoordinateRegion& region, const QMLocationCoordinate2D& coordinate);
// Centres and spans each differ by less than 0.001.
QMCOREENTITIES_EXPORT bool QMMKCoordinateRegionEqualsRegion(const MKCoordinateRegion& a, const MKCoordinateRegion& b);
// Centre longitude wrapped into [-180, 180], centre latitude clamped to
// [-90, 90], spans capped at 180 and 360, and a latitude span that runs
// over a pole cut back to it (the other edge stays); `scaleLongitude`
// shrinks the longitude span in the same proportion as the latitude span.
QMCOREENTITIES_EXPORT MKCoordinateRegion QMMKCoordinateRegionNormalize(
    const MKCoordinateRegion& region, bool scaleLongitude);
// The map rectangle between the region's north-west and south-east
// corners (longitudes not wrapped).
QMCOREENTITIES_EXPORT MKMapRect QMMKMapRectFromCoordinateRegion(const MKCoordinateRegion& region);
