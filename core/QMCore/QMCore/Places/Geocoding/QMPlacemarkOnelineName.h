#pragma once
// A placemark's name on one line, for lists of places: the first present
// of its first area of interest, its name (unless it is only the postal
// code), inland water, sub-locality, locality, sub-administrative area,
// administrative area, and at last its name even when it is the postal
// code. A null string is absent; an empty one counts as present.

#include "QMCore/Places/Geocoding/QMLocationGeocoder.h"

#include <optional>

std::optional<QString> QMPlacemarkOnelineName(const QMPlacemark& placemark);
