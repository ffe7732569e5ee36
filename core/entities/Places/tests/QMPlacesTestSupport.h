#pragma once
// Coordinates at exact geodesic distances, for tests of distance rules.

#include "core/entities/Places/QMLocationCoordinate.h"

#include <cmath>

namespace placestest {

// The coordinate `north` metres along the meridian from `from` (negative:
// south), then `east` metres along that parallel (negative: west); each leg
// measured as a geodesic from its start.
inline QMLocationCoordinate2D offsetCoordinate(const QMLocationCoordinate2D& from, double north, double east = 0)
{
    const auto solve = [](auto distanceAt, double metres) {
        double low = 0;
        double high = 1;
        for (int i = 0; i < 200; ++i) {
            const double middle = (low + high) / 2;
            (distanceAt(middle) < metres ? low : high) = middle;
        }
        return (low + high) / 2;
    };
    const double dLatitude = solve(
        [&](double d) {
            return QMLocationCoordinateDistance(from, { from.latitude + d, from.longitude });
        },
        std::fabs(north));
    const QMLocationCoordinate2D turn { from.latitude + (north < 0 ? -dLatitude : dLatitude), from.longitude };
    const double dLongitude = solve(
        [&](double d) {
            return QMLocationCoordinateDistance(turn, { turn.latitude, turn.longitude + d });
        },
        std::fabs(east));
    return { turn.latitude, turn.longitude + (east < 0 ? -dLongitude : dLongitude) };
}

} // namespace placestest
