#include "QMCore/Places/TimeZoneFallback.h"

#include <algorithm>
#include <cmath>

QTimeZone TimeZoneFallback::timeZoneForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    const double longitude = std::isfinite(coordinate.longitude) ? std::clamp(coordinate.longitude, -180.0, 180.0) : 0;
    const int hours = std::clamp(static_cast<int>(std::lround(longitude / 15.0)), -12, 12);
    // By its listed name ("UTC", "UTC+02:00"): a zone is stored by name, and
    // only listed names are read back.
    if (hours == 0)
        return QTimeZone(QByteArrayLiteral("UTC"));
    return QTimeZone(QString::asprintf("UTC%+03d:00", hours).toLatin1());
}
