#pragma once
// What one metadata fetch operation was asked to do, as the fetcher's test
// seam sees it (QMEntryMetadataFetcher::setOperationWork).

#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct QMEntryMetadataRequest {
    enum class Kind { CurrentLocation, ReverseGeoLocation, Timezone, Weather, UserActivity };

    Kind kind = Kind::CurrentLocation;
    std::optional<QMLocationCoordinate2D> coordinate;
    QDateTime date;
    // The time-zone flag of a reverse geocode, the wall-clock flag of a
    // current-location capture.
    bool preserveTimeZone = false;
    platform::ManagedObjectID entryID;
};

// Posted by the fetch operations when their state changes, with the
// operation as object and the entry under kQMMetadataFetcherEntry.
inline const QString QMMetadataLocationFetchStatusChanged = QStringLiteral("QMLocationFetchStatusChanged");
inline const QString kQMMetadataFetcherEntry = QStringLiteral("QMMetadataFetcherEntry");
