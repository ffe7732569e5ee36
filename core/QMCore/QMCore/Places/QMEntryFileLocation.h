#pragma once
// The location of a legacy entry file, read leniently: a value that cannot
// be read is none.

#include "QMCore/Transformers/QMArchivedValues.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct QMEntryFileLocation {
    QString placeName;
    QString localityName;
    QString administrativeArea;
    QString country;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString foursquareID;
    std::optional<CLCircularRegion> region;

    // The legacy property-list keys ("Place Name", "Locality",
    // "Administrative Area", "Country", "Latitude", "Longitude",
    // "Foursquare ID", "Region" with "Center" {"Latitude", "Longitude"},
    // "Radius" and "Identifier"); none for no or an empty dictionary.
    static std::optional<QMEntryFileLocation> fromPropertyList(const std::optional<QVariantMap>& values);
};
