#pragma once
// A stored "Location" record.

#include "_QMLocation.h"

#include "QMCore/Places/QMLocationCoordinate.h"

#include <QTimeZone>
#include <QVariantMap>

#include <optional>

class QMLocation : public _QMLocation {
public:
    QMLocationCoordinate2D coordinate();
    // The place's own zone from timeZoneName; none without one.
    std::optional<QTimeZone> placeTimeZone();
    // Great-circle distance in metres between the two places' coordinates.
    double distanceFromLocation(QMLocation* other);
    // A new location from a legacy file's location values ("Latitude",
    // "Longitude", "Locality", "Place Name", "Administrative Area",
    // "Country", "Time Zone"); null without values.
    static QMLocation* locationFromEntryFileLocation(const std::optional<QVariantMap>& values,
                                                     platform::ManagedObjectContext& context);
};
