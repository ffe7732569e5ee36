#pragma once
// A position fix as the location services or media metadata deliver it:
// a coordinate with the optional measurements that come with it. Negative
// accuracy, speed and course mean "not measured".

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

struct QMLocationFix {
    QMLocationCoordinate2D coordinate;
    double altitude = 0;
    double verticalAccuracy = -1;
    double speed = -1;
    double course = -1;

    // A fix of a latitude and longitude alone.
    static QMLocationFix withCoordinate(double latitude, double longitude)
    {
        QMLocationFix fix;
        fix.coordinate = { latitude, longitude };
        return fix;
    }
};

// Latitude from -90 to 90 and longitude from -180 to 180, both finite.
QMCOREENTITIES_EXPORT bool QMLocationCoordinateIsValid(const QMLocationCoordinate2D& coordinate);
// Both coordinates within 0.00001 degree of zero: where a missing fix lands.
QMCOREENTITIES_EXPORT bool QMLocationCoordinateIsNullIsland(const QMLocationCoordinate2D& coordinate);
