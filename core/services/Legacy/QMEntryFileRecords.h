#pragma once
// The creator, location and music records of a legacy entry file in their
// dictionary form ("Creator", "Location", "Music"); the weather record is
// QMEntryFileWeather. Each converts through its object map (QMMapped.h):
// a record reads only values of the expected type and writes only the
// fields it holds.

#include "qmcoreservices_export.h"
#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/model/Transformers/QMCreator.h"

#include <QString>
#include <QVariantMap>

class QMMusic;

struct QMCORESERVICES_EXPORT QMEntryFileMusic {
    QString artist; // "Artist"
    QString album; // "Album"
    QString albumYear; // "Album Year"
    QString track; // "Track"

    static QMEntryFileMusic fromPropertyList(const QVariantMap& values);
    // A stored music record; the album year as text, none without one.
    static QMEntryFileMusic fromMusic(QMMusic& music);
    QVariantMap propertyList() const;
    bool operator==(const QMEntryFileMusic&) const = default;
};

// "OS Agent", "Device Agent", "Host Name", "Software Agent", "Generation Date".
QMCORESERVICES_EXPORT QMCreator QMCreatorFromPropertyList(const QVariantMap& values);
QMCORESERVICES_EXPORT QVariantMap QMCreatorPropertyList(const QMCreator& creator);
// This computer and program now: "<system>/<version>", "<device type>/<model>",
// "<program>/<version>" (each left out when both halves are empty), the
// host name, and now in whole seconds.
QMCORESERVICES_EXPORT QMCreator QMCurrentCreator();

// The location keys; place names that are empty are left out, the region
// as {"Center": {"Latitude", "Longitude"}, "Radius"}.
QMCORESERVICES_EXPORT QVariantMap QMEntryFileLocationPropertyList(const QMEntryFileLocation& location);
// Older files kept the venue under "FourSquareLocation" {"Name", "FourSquare
// ID"}: without a "Foursquare ID", its ID and name become "Foursquare ID"
// and "Place Name" (each only when present).
QMCORESERVICES_EXPORT QVariantMap QMMigrateLegacyLocationDict(QVariantMap location);
