#pragma once
// The time zone of a coordinate when a place carries none. Stand-in until
// the places layer ships zone polygons: it answers the nautical zone of the
// longitude (a fixed offset of whole hours, 15 degrees each), which is the
// right local time at sea and a close one on land.
//
// Pure; any thread.

#include "QMCore/Places/QMLocationCoordinate.h"

#include <QTimeZone>

class TimeZoneFallback {
public:
    TimeZoneFallback() = delete;

    // A fixed-offset zone of round(longitude / 15) hours east of GMT,
    // between -12 and +12 hours, named "UTC" or "UTC+hh:00"/"UTC-hh:00";
    // "UTC" for a coordinate that is not finite.
    static QTimeZone timeZoneForCoordinate(const QMLocationCoordinate2D& coordinate);
};
