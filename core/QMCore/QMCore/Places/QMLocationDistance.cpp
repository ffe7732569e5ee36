#include "QMCore/Places/QMLocation.h"

#include <cmath>
#include <numbers>

double QMLocation::distanceFromLocation(QMLocation* other)
{
    if (!other)
        return 0;
    // Haversine on a sphere of the mean earth radius.
    constexpr double earthRadius = 6371008.8;
    constexpr double toRadians = std::numbers::pi / 180.0;
    const QMLocationCoordinate2D a = coordinate();
    const QMLocationCoordinate2D b = other->coordinate();
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLon = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * toRadians) * std::cos(b.latitude * toRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}
