#pragma once
// The time zone that governs a coordinate, for places that reverse
// geocoding left without one and for photos known only by their position.
// Offline: the answer comes from the coordinate-to-zone tables of the
// "tz-lookup/tz.js" resource (TimeZoneFallbackLookup.h).
//
// Any thread.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <QTimeZone>

class QMCOREENTITIES_EXPORT TimeZoneFallback {
public:
    TimeZoneFallback() = default;

    // The zone whose territory holds the coordinate. None (an invalid
    // QTimeZone) for a coordinate that is not valid (latitude beyond ±90 or
    // longitude beyond ±180 degrees, or not finite), for open sea (where the
    // tables answer only a nautical "Etc/..." zone), for a zone this system
    // does not know, and when the tables are missing (logged once).
    static QTimeZone timeZoneForCoordinate(const QMLocationCoordinate2D& coordinate);
};
