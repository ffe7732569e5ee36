// The offline time zone of a coordinate, from the "tz-lookup/tz.js" tables.
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"

#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/Geocoding/TimeZoneFallbackLookup.h"

QTimeZone TimeZoneFallback::timeZoneForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    if (!QMLocationCoordinateIsValid(coordinate))
        return {};
    const std::optional<QString> name
        = TimeZoneFallbackLookup::shared().zoneNameAt(coordinate.latitude, coordinate.longitude);
    // The tables fill the sea with nautical zones ("Etc/GMT+5"); a place
    // there has no zone of its own.
    if (!name || name->startsWith(QLatin1String("Etc/")))
        return {};
    const QTimeZone zone(name->toUtf8());
    return zone.isValid() ? zone : QTimeZone();
}
