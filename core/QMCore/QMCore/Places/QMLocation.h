#pragma once
// A stored "Location" record.

#include "_QMLocation.h"

#include "QMCore/Objects/QMJSONPropTable.h"
#include "QMCore/Places/QMLocationCoordinate.h"
#include "QMCore/Places/QMLocationFix.h"

#include <QHash>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>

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

    // A place name from reverse geocoding is present.
    bool hasDetails() { return !placeName().isNull(); }

    // A detached location at the fix's coordinate with the fallback time
    // zone of the coordinate, and its altitude (vertical accuracy above 0),
    // speed (at least 0.1) and heading (course not negative). None for no
    // fix, an invalid coordinate (logged) or (0, 0) (QMLocationFromFix.cpp).
    static QMDetachedObject locationForCLLocation(const std::optional<QMLocationFix>& fix);

    // Reverse geocoding: answers a detached location with the place details
    // of a coordinate, or none, exactly once on any thread.
    using DetailsLookup =
        std::function<void(const QMLocationCoordinate2D& coordinate, std::function<void(QMDetachedObject)> done)>;
    // Installs the geocoding service (an empty function removes it). Without
    // one every lookup answers none (QMLocationDetails.cpp).
    static void setDetailsLookup(DetailsLookup lookup);
    // Looks up the details of this location's coordinate; the receiver is
    // not changed. `completion` gets the new detached location or none, on
    // the receiver's context queue (asynchronously) when it has a context,
    // else where the lookup answers.
    void fetchDetailsWithCompletion(std::function<void(QMDetachedObject location)> completion);
};
