// Distances between places: geodesics on the WGS-84 ellipsoid.

#include "core/entities/Places/Records/QMLocation.h"

#include <GeographicLib/Geodesic.hpp>

double QMLocationCoordinateDistance(const QMLocationCoordinate2D& from, const QMLocationCoordinate2D& to)
{
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, metres);
    return metres;
}

double QMLocation::distanceFromLocation(QMLocation* other)
{
    // Null reads as distance 0, the same as an identical place, so both comparisons below test for
    // null themselves.
    if (!other)
        return 0;
    return QMLocationCoordinateDistance(coordinate(), other->coordinate());
}

bool QMLocation::significantDifference(QMLocation* other)
{
    return !other || distanceFromLocation(other) > 5.0;
}

// Not the opposite of significantDifference(): for places 3 m apart both answer false.
bool QMLocation::isEssentiallySameLocation(QMLocation* other)
{
    return other && distanceFromLocation(other) <= 0.01;
}
