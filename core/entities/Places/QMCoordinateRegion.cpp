// Map regions: centres with spans, the Web Mercator map-point space and its rectangles, and the
// region functions.
#include "core/entities/Places/QMCoordinateRegion.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Into (-180, 180]: edges of a region.
double wrapRegionEdgeLongitude(double longitude)
{
    // The lower bound is excluded and the upper one included, so the 180th meridian has one
    // spelling: -180 becomes 180, and 190 becomes -170.
    while (longitude <= -180)
        longitude += 360;
    while (longitude > 180)
        longitude -= 360;
    return longitude;
}

constexpr double kRegionRadiansPerDegree = std::numbers::pi / 180.0;

} // namespace

MKMapRect MKMapRectWorld()
{
    return { { 0, 0 }, { kQMMapWorldSide, kQMMapWorldSide } };
}

// x grows eastwards from longitude -180 and y grows southwards from the northern limit. Coordinate
// (0, 0) gives the middle of the world, 134217728 on both axes. Longitude is not wrapped, so 190
// lands to the right of the world's edge.
MKMapPoint MKMapPointForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    const double x = (coordinate.longitude + 180.0) / 360.0 * kQMMapWorldSide;
    const double sinLatitude = std::sin(coordinate.latitude * kRegionRadiansPerDegree);
    // The Mercator stretch written with the sine alone: the logarithm is 0 at the equator and
    // reaches 2 pi at about 85.05 degrees north, which makes y 0. It grows without limit towards
    // the poles.
    const double y = (0.5 - std::log((1 + sinLatitude) / (1 - sinLatitude)) / (4 * std::numbers::pi)) * kQMMapWorldSide;
    return { x, y };
}

// Inverse of MKMapPointForCoordinate. For y = 0, n is pi and atan(sinh(pi)) is 85.0511 degrees;
// for y at half the world's side, n is 0 and so is the latitude.
QMLocationCoordinate2D MKCoordinateForMapPoint(const MKMapPoint& point)
{
    const double longitude = point.x / kQMMapWorldSide * 360.0 - 180.0;
    const double n = std::numbers::pi * (1 - 2 * point.y / kQMMapWorldSide);
    const double latitude = std::atan(std::sinh(n)) / kRegionRadiansPerDegree;
    return { latitude, longitude };
}

MKCoordinateRegion MKCoordinateRegionForMapRect(const MKMapRect& rect)
{
    const QMLocationCoordinate2D northWest = MKCoordinateForMapPoint(rect.origin);
    const QMLocationCoordinate2D southEast
        = MKCoordinateForMapPoint({ rect.origin.x + rect.size.width, rect.origin.y + rect.size.height });
    // The centre is the middle on the map, not the mean of the two latitudes. For a rectangle from
    // the top of the world to the equator it lies near 66.5 degrees, while the mean would be about
    // 42.5.
    const QMLocationCoordinate2D center
        = MKCoordinateForMapPoint({ rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2 });
    return { center, { northWest.latitude - southEast.latitude, rect.size.width / kQMMapWorldSide * 360.0 } };
}

MKCoordinateRegion MKCoordinateRegionMakeWithDistance(
    const QMLocationCoordinate2D& center, double latitudeMeters, double longitudeMeters)
{
    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    // Half the height north and south along the meridian; the larger half
    // decides, so the region reaches at least that far both ways.
    double northLatitude = 0;
    double southLatitude = 0;
    double ignoredLongitude = 0;
    // Azimuth 0 runs north and 180 south. On the ellipsoid a degree of latitude is shorter in
    // metres towards the equator, so the two halves differ slightly in degrees.
    earth.Direct(center.latitude, center.longitude, 0, latitudeMeters / 2, northLatitude, ignoredLongitude);
    earth.Direct(center.latitude, center.longitude, 180, latitudeMeters / 2, southLatitude, ignoredLongitude);
    const double halfLatitude
        = std::max(std::fabs(northLatitude - center.latitude), std::fabs(center.latitude - southLatitude));
    // Half the width along the parallel: its radius is the prime vertical
    // radius times cos(latitude).
    const double a = earth.EquatorialRadius();
    const double f = earth.Flattening();
    // The squared eccentricity from the flattening, needed for the prime vertical radius below.
    const double e2 = f * (2 - f);
    const double sinLatitude = std::sin(center.latitude * kRegionRadiansPerDegree);
    const double parallelRadius
        = a * std::cos(center.latitude * kRegionRadiansPerDegree) / std::sqrt(1 - e2 * sinLatitude * sinLatitude);
    const double metresPerDegree = parallelRadius * kRegionRadiansPerDegree;
    // At the equator a degree is about 111319 metres, so a width of 222639 metres gives a span of
    // about 2 degrees. Towards a pole the metres per degree shrink to nothing; the cap of 360 and
    // the test against zero keep the span from growing beyond a full turn.
    const double longitudeDelta = metresPerDegree > 0 ? std::min(360.0, longitudeMeters / metresPerDegree) : 360.0;
    return { center, { 2 * halfLatitude, longitudeDelta } };
}

double QMMKCoordinateRegionWestmostLongitude(const MKCoordinateRegion& region)
{
    return wrapRegionEdgeLongitude(region.center.longitude - region.span.longitudeDelta / 2);
}

// With a centre at 170 and a span of 40 the edge at 190 comes back as -170, less than the west
// edge at 150. Callers must not take west below east for granted.
double QMMKCoordinateRegionEastmostLongitude(const MKCoordinateRegion& region)
{
    return wrapRegionEdgeLongitude(region.center.longitude + region.span.longitudeDelta / 2);
}

double QMMKCoordinateRegionNorthmostLatitude(const MKCoordinateRegion& region)
{
    return region.center.latitude + region.span.latitudeDelta / 2;
}

double QMMKCoordinateRegionSouthmostLatitude(const MKCoordinateRegion& region)
{
    return region.center.latitude - region.span.latitudeDelta / 2;
}

// Uses the wrapped edges, so for a region across the 180th meridian the western corners have the
// larger longitude.
MKPolygon QMMKPolygonFromRegion(const MKCoordinateRegion& region)
{
    const double north = QMMKCoordinateRegionNorthmostLatitude(region);
    const double south = QMMKCoordinateRegionSouthmostLatitude(region);
    const double west = QMMKCoordinateRegionWestmostLongitude(region);
    const double east = QMMKCoordinateRegionEastmostLongitude(region);
    return { { { { north, west }, { north, east }, { south, east }, { south, west } } } };
}

// Has to test the span before comparing edges: a full turn around longitude 0 has both edges at
// 180 after wrapping and would otherwise look like a single meridian.
QMRegionLongitudeRange QMMKCoordinateRegionLongitudeRange(const MKCoordinateRegion& region)
{
    const double west = QMMKCoordinateRegionWestmostLongitude(region);
    const double east = QMMKCoordinateRegionEastmostLongitude(region);
    // Decided on the wrapped edges, so a centre given outside [-180, 180]
    // frames the same longitudes as its normalised form.
    if (region.span.longitudeDelta >= 360)
        return { west, east, QMRegionLongitudeRange::Kind::All };
    // Equal edges belong here, which makes a zero span frame its one longitude. Centre 170 with
    // span 40 gives 150 and -170 and falls through to Across180.
    if (west <= east)
        return { west, east, QMRegionLongitudeRange::Kind::Between };
    return { west, east, QMRegionLongitudeRange::Kind::Across180 };
}

// Latitude is settled first, then longitude according to the kind of range. The coordinate's
// longitude is compared as given, so it is expected within [-180, 180].
bool QMMKCoordinateRegionContainsCoordinate(const MKCoordinateRegion& region, const QMLocationCoordinate2D& coordinate)
{
    if (coordinate.latitude > QMMKCoordinateRegionNorthmostLatitude(region)
        || coordinate.latitude < QMMKCoordinateRegionSouthmostLatitude(region))
        return false;
    const QMRegionLongitudeRange range = QMMKCoordinateRegionLongitudeRange(region);
    switch (range.kind) {
    case QMRegionLongitudeRange::Kind::All:
        return true;
    case QMRegionLongitudeRange::Kind::Between:
        return range.west <= coordinate.longitude && coordinate.longitude <= range.east;
    case QMRegionLongitudeRange::Kind::Across180:
        break;
    }
    // Across the meridian the two conditions are joined by "or": with edges 150 and -170, both 175
    // and -175 are inside and 0 is not.
    return coordinate.longitude >= range.west || coordinate.longitude <= range.east;
}

// Compares plain numbers, without wrapping longitudes. Being a tolerance it is not transitive:
// centres at 0, 0.0006 and 0.0012 match their neighbours, but the first does not match the last.
bool QMMKCoordinateRegionEqualsRegion(const MKCoordinateRegion& a, const MKCoordinateRegion& b)
{
    constexpr double tolerance = 0.001;
    return std::fabs(a.center.latitude - b.center.latitude) < tolerance
        && std::fabs(a.center.longitude - b.center.longitude) < tolerance
        && std::fabs(a.span.latitudeDelta - b.span.latitudeDelta) < tolerance
        && std::fabs(a.span.longitudeDelta - b.span.longitudeDelta) < tolerance;
}

MKCoordinateRegion QMMKCoordinateRegionNormalize(const MKCoordinateRegion& region, bool scaleLongitude)
{
    // The centre is clamped and the spans capped before any trimming. With a latitude span of at
    // most 180 a region cannot run over both poles, so apart from rounding only one of the two
    // trims below applies.
    MKCoordinateRegion result = region;
    while (result.center.longitude < -180)
        result.center.longitude += 360;
    while (result.center.longitude > 180)
        result.center.longitude -= 360;
    result.center.latitude = std::clamp(result.center.latitude, -90.0, 90.0);
    result.span.latitudeDelta = std::min(result.span.latitudeDelta, 180.0);
    result.span.longitudeDelta = std::min(result.span.longitudeDelta, 360.0);

    const double northOvershoot = result.center.latitude + result.span.latitudeDelta / 2 - 90;
    // Centre 80 with span 40 reaches 100, an overshoot of 10: the span becomes 30 and the centre
    // 75, so the edges are 90 and 60. A longitude span is scaled by 1 - 10/40 = 0.75. The old span
    // cannot be zero here, as the clamped centre alone does not pass the pole.
    if (northOvershoot > 0) {
        const double spanBefore = result.span.latitudeDelta;
        result.span.latitudeDelta -= northOvershoot;
        result.center.latitude -= northOvershoot / 2;
        if (scaleLongitude)
            result.span.longitudeDelta *= 1 - northOvershoot / spanBefore;
    }
    const double southOvershoot = result.center.latitude - result.span.latitudeDelta / 2 + 90;
    // The mirror case, with a negative overshoot: centre -80 and span 40 give -10, then span 30
    // and centre -75, with edges at -90 and -60.
    if (southOvershoot < 0) {
        const double spanBefore = result.span.latitudeDelta;
        result.span.latitudeDelta += southOvershoot;
        // Half the overshoot, as in the north: the north edge stays and the
        // south edge comes to rest on the pole.
        result.center.latitude -= southOvershoot / 2;
        if (scaleLongitude)
            result.span.longitudeDelta *= 1 + southOvershoot / spanBefore;
    }
    return result;
}

// Works from the unwrapped edges so that a region across the 180th meridian stays one connected
// rectangle, which may then reach beyond the world's side. Wrapped edges would give the complement
// of the region instead.
MKMapRect QMMKMapRectFromCoordinateRegion(const MKCoordinateRegion& region)
{
    const MKMapPoint a = MKMapPointForCoordinate({ region.center.latitude + region.span.latitudeDelta / 2,
        region.center.longitude - region.span.longitudeDelta / 2 });
    const MKMapPoint b = MKMapPointForCoordinate({ region.center.latitude - region.span.latitudeDelta / 2,
        region.center.longitude + region.span.longitudeDelta / 2 });
    return { { std::min(a.x, b.x), std::min(a.y, b.y) }, { std::fabs(a.x - b.x), std::fabs(a.y - b.y) } };
}

// The two spans are raised independently, so the region's proportions can change: a minimum of
// 0.01 turns spans of 0.004 and 0.5 into 0.01 and 0.5.
void normalizeDeltas(MKCoordinateRegion& region, double minimum)
{
    if (minimum > region.span.latitudeDelta)
        region.span.latitudeDelta = minimum;
    if (minimum > region.span.longitudeDelta)
        region.span.longitudeDelta = minimum;
}
