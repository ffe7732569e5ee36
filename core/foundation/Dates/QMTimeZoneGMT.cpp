// The shared process-wide GMT zone for date arithmetic independent of the user's zone.
#include "core/foundation/Dates/QMTimeZoneGMT.h"

// Function-local statics give thread-safe one-time initialisation.
const QTimeZone& QMTimeZone::gmt()
{
    static const QTimeZone zone(0);
    return zone;
}

const QTimeZone& QMTimeZone::gmtTimeZone()
{
    static const QTimeZone zone(0);
    return zone;
}
