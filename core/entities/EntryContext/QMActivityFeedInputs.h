#pragma once
// What the activity feed reads for a span of time: the span itself with its
// two containment tests, the visits it shows and the photos around a moment
// (from the folder-backed photo library).

#include "qmcoreentities_export.h"
#include "platform/photos/PhotoLibrary.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMVisit;

struct QMActivityFeedDataInputTimeSpan {
    QDateTime startDate;
    QDateTime endDate;

    // After the start, up to the end included.
    bool contains(const QDateTime& date) const { return startDate < date && date <= endDate; }
    bool containsInclusive(const QDateTime& date) const { return startDate <= date && date <= endDate; }
};

// The visits a span shows: arrived or departed strictly inside it, arrived
// at or before its start and still open, or arrived before it and departed
// after it (a real departure, not the open-ended marker date); only visits
// of devices shown in the feed, unless no device is. Unsorted; empty on a
// failed fetch (logged). On the context's queue.
QMCOREENTITIES_EXPORT QList<QMVisit*> QMVisitsThatShouldDisplayInTimeSpan(
    const QMActivityFeedDataInputTimeSpan& span, platform::ManagedObjectContext& context);

// The photos and videos taken within an hour of `date`, oldest first; none
// without access to the library (unless `requestAccess`) or when there are
// none.
QMCOREENTITIES_EXPORT std::optional<QList<platform::PhotoAsset>> QMOverlappingMediaAssets(const QDateTime& date,
    bool requestAccess, const platform::PhotoLibrary& library = platform::PhotoLibrary::shared());
