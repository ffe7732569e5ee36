#include "QMCore/Places/TimeZoneFallback.h"

#include <algorithm>
#include <cmath>

QTimeZone TimeZoneFallback::timeZoneForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    if (!std::isfinite(coordinate.longitude))
        return QTimeZone(0);
    const double longitude = std::clamp(coordinate.longitude, -180.0, 180.0);
    const int hours = std::clamp(static_cast<int>(std::lround(longitude / 15.0)), -12, 12);
    return QTimeZone(hours * 3600);
}
