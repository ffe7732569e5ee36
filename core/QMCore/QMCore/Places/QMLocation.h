#pragma once
// A stored "Location" record.

#include "_QMLocation.h"

#include "QMCore/Places/QMLocationCoordinate.h"

#include <QHash>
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
    // The places of entries whose `attribute` ("address", "localityName")
    // begins with `prefix`, case and diacritics ignored, each with its number
    // of entries; no defined order. Empty for an in-memory store or a failed
    // fetch (logged). Runs on the context's queue.
    static QHash<QMLocation*, qint64> locationsWithPrefix(const QString& prefix, const QString& attribute,
                                                          platform::ManagedObjectContext& context);
};
