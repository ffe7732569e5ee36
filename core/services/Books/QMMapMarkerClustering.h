#pragma once
// Thins map points into clusters so that the markers drawn for them never
// overlap: each cluster is the plain mean of its members (no member pulls
// the centre towards itself), and no two cluster centres lie closer than one
// marker box in both directions. When that still leaves more clusters than
// wanted, the box is doubled until it does not.
//
// Pure computation; callable from any thread.

#include "qmcoreservices_export.h"
#include "core/entities/Places/QMCoordinateRegion.h"

#include <cstddef>
#include <vector>

// The centres of the clusters of `points` that lie inside `within`, ordered
// top to bottom and then left to right; empty when none does. `markerBox`
// must have a positive width and height.
QMCORESERVICES_TESTING_EXPORT std::vector<MKMapPoint> QMClusterMapPoints(
    const std::vector<MKMapPoint>& points, MKMapSize markerBox, const MKMapRect& within, std::size_t maximumCount);
