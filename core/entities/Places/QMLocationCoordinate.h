#pragma once
// A latitude and longitude in degrees.

#include "qmcoreentities_export.h"

struct QMLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const QMLocationCoordinate2D&) const = default;
};

// Metres between two coordinates along the geodesic on the WGS-84
// ellipsoid (QMLocationDistance.cpp).
QMCOREENTITIES_EXPORT double QMLocationCoordinateDistance(
    const QMLocationCoordinate2D& from, const QMLocationCoordinate2D& to);
