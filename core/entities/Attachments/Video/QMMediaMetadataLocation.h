#pragma once
// The place a movie or recording states for itself: the ISO 6709 text of its
// location item, read at fixed positions as the recording devices write it:
// the latitude in code units 0-7 ("+48.8584"), the longitude in 8-16
// ("+002.2945"); anything after (altitude, the closing "/") is ignored.

#include "qmcoreentities_export.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"

#include <QString>

#include <optional>

// A fix of that latitude and longitude; none for a text shorter than 17
// code units, a span cut inside a character or a span that is not a number
// as a whole. The degrees are not range-checked here.
QMCOREENTITIES_TESTING_EXPORT std::optional<QMLocationFix> QMLocationFixFromISO6709(const QString& text);
