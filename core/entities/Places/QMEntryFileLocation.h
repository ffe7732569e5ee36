#pragma once
// The location of a legacy entry file, read leniently: a value that cannot
// be read is none.

#include "qmcoreentities_export.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/Transformers/QMMapped.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct QMCOREENTITIES_EXPORT QMEntryFileLocation {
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
    // The dictionary form: empty place names are left out, the region is
    // {"Center": {"Latitude", "Longitude"}, "Radius"}.
    QVariantMap propertyList() const;
};

// A location as a mapped object: its properties by name ("placeName",
// "localityName", "administrativeArea", "country", "latitude",
// "longitude", "foursquareID", "region"), read from and written to the
// dictionary form through its maps.
class QMCOREENTITIES_EXPORT QMEntryFileLocationMapped final : public QMMapped {
public:
    QMEntryFileLocation location;

    // Latitude, longitude and the region's numbers may be text; the region
    // dictionary becomes a CLCircularRegion on the way in.
    static QMObjectMap importMap();
    // The reverse of the import map with the region written back as its
    // dictionary.
    QMObjectMap exportMap() const override;

    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QString& key, const QVariant& value) override;
};
