// Location records made from position fixes.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include <cmath>

bool QMLocationCoordinateIsValid(const QMLocationCoordinate2D& coordinate)
{
    // The limits themselves are valid, so the poles and both -180 and 180 pass. NaN and infinities
    // do not.
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) && coordinate.latitude >= -90
        && coordinate.latitude <= 90 && coordinate.longitude >= -180 && coordinate.longitude <= 180;
}

bool QMLocationCoordinateIsNullIsland(const QMLocationCoordinate2D& coordinate)
{
    // Both parts must be near 0: (0.000005, 0) counts, while (0.00002, 0) or a point on the
    // equator at longitude 10 does not.
    return std::fabs(coordinate.latitude) <= 0.00001 && std::fabs(coordinate.longitude) <= 0.00001;
}

QMDetachedObject QMLocation::locationForCLLocation(const std::optional<QMLocationFix>& fix)
{
    if (!fix)
        return nullptr;
    const QMLocationCoordinate2D& coordinate = fix->coordinate;
    // Has to come before any use of the numbers: NaN compares false in the null island test and
    // would slip past it into a record.
    if (!QMLocationCoordinateIsValid(coordinate)) {
        QMLogWarn("%s: Tried to make a QMLocation from invalid coordinates (%g, %g).",
            "+[QMLocation(MapKitConvenience) locationForCLLocation:]", coordinate.latitude, coordinate.longitude);
        return nullptr;
    }
    // A fix at (0, 0) is a device that had no position, not a place.
    if (QMLocationCoordinateIsNullIsland(coordinate))
        return nullptr;
    // `object` owns the new record and `location` is only a typed view of it, so the handle must
    // stay alive until it is returned.
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Location"));
    auto* location = dynamic_cast<QMLocation*>(object.get());
    if (!location)
        return nullptr;
    location->setLatitudeValue(coordinate.latitude);
    location->setLongitudeValue(coordinate.longitude);
    const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(coordinate);
    // When the fallback knows no zone the name stays unset, and placeTimeZone() then answers none.
    if (zone.isValid())
        location->setTimeZoneName(QString::fromUtf8(zone.id()));
    // Readings that fail these tests are left unset instead of being stored as 0, so "unknown"
    // stays distinct from a real zero.
    if (fix->verticalAccuracy > 0)
        location->setAltitudeValue(fix->altitude);
    // A speed of 0.05 is treated as standing still and not stored.
    if (fix->speed >= 0.1)
        location->setSpeedValue(fix->speed);
    // A course of 0 is a real direction and is kept; a negative one such as -1 leaves the heading
    // unset.
    if (fix->course >= 0)
        location->setHeadingValue(fix->course);
    return object;
}
