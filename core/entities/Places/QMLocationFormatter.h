#pragma once
// Places as text for lists, headers, exports and PDF pages: one location, a
// list of locations (the places of several entries), a legacy entry-file
// location, or geocoder placemarks.
//
// A list is summarised at the most specific level at which its places still
// agree. Its components, most specific first: the single shared name (the
// containing named region's, else the user label, place name or address),
// the localities, the administrative areas, the countries; each level is
// looked at only while the level above it names fewer than two values, one
// to three values are written as an English list ("A, B, and C") and more
// countries as "<first> + <n> others". Components made only of digits and
// symbols are dropped unless nothing else is left. United States state
// codes are written out ("CA" becomes "California") without touching the
// stored location.
//
// Call on the queue that owns the locations; name look-ups block on the
// shared region-lookup context.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QMLocation;
struct QMEntryFileLocation;
struct QMPlacemark;

namespace platform {
class ManagedObject;
}

// The parts addressStringForLocation(location, components) may give, in
// this order.
enum QMLocationFormatterComponent : std::uint32_t {
    QMLocationFormatterComponentPlaceName = 1, // named region's name, else the place name; only with a place name
    QMLocationFormatterComponentDisplayName = 2,
    QMLocationFormatterComponentAddress = 4,
    QMLocationFormatterComponentLocality = 8,
    QMLocationFormatterComponentAdministrativeArea = 16,
    QMLocationFormatterComponentCountry = 32,
};

class QMCOREENTITIES_EXPORT QMLocationFormatter {
public:
    // The names of a location as the formatter reads them: United States
    // state codes written out. A value of its own, so the stored location
    // is never changed.
    struct ProcessedLocation {
        QMLocation* location = nullptr;
        QString placeName;
        QString localityName;
        QString administrativeArea;
        QString country;
        QString address;
    };

    QMLocationFormatter() = default;

    // Names of single places come from placeNameOrAddress instead of
    // userLabelOrPlaceNameOrAddress.
    bool ignoreUserLabel() const { return m_ignoreUserLabel; }
    void setIgnoreUserLabel(bool ignore) { m_ignoreUserLabel = ignore; }
    // Without the GPS fallback, localLocationStringForLocation() of a
    // location without names gives none.
    void setShouldExcludeCoordinates(bool exclude) { m_excludeCoordinates = exclude; }
    bool shouldExcludeCoordinates() const { return m_excludeCoordinates; }
    // When 1 or more, location lists give at most this many components.
    qint64 maxComponentCount() const { return m_maxComponentCount; }
    void setMaxComponentCount(qint64 count) { m_maxComponentCount = count; }

    // ---- Any object ----

    // A location: locationStringForLocation(); anything else: null.
    QString stringForObjectValue(platform::ManagedObject* object) const;
    QString stringForObjectValue(const QMEntryFileLocation& location) const
    {
        return stringForEntryFileLocationObject(location);
    }
    QString stringForObjectValue(const QList<QMLocation*>& locations) const
    {
        return stringForLocationArray(locations);
    }
    QString stringForObjectValue(const QSet<QMLocation*>& locations) const;

    // ---- One location ----

    // The first component, else the GPS text (unless excluded); null when
    // there is neither.
    QString localLocationStringForLocation(QMLocation* location) const;
    // The components after the first joined by ", ", else the GPS text
    // (whatever shouldExcludeCoordinates says).
    QString contextStringForLocation(QMLocation* location) const;
    // All components joined by ", ", else the GPS text.
    QString locationStringForLocation(QMLocation* location) const;
    // Locality and administrative area (processed), the non-empty ones
    // joined by ", ".
    QString localityStringForLocation(QMLocation* location) const;
    // The named region's name, else the place name, then the locality, the
    // non-null ones joined by ", ".
    QString placeStringForLocation(QMLocation* location) const;
    // Address (or, without one, the display name), locality, administrative
    // area and country of the processed location, the non-empty ones joined
    // by ", "; without any, the raw coordinate text when both coordinates
    // are set; else "".
    QString addressStringForLocation(QMLocation* location) const;
    // The parts chosen by `components` (QMLocationFormatterComponent bits) in
    // the enumeration's order, the present ones joined by ", ".
    QString addressStringForLocation(QMLocation* location, std::uint32_t components) const;

    // ---- Lists ----

    // The first component, or "".
    QString localLocationStringForLocations(const QList<QMLocation*>& locations) const;
    // The components without the first joined by ", ", or "".
    QString contextStringForLocations(const QList<QMLocation*>& locations) const;
    // All components joined by ", ".
    QString locationStringForLocations(const QList<QMLocation*>& locations) const;
    // All components joined by " · ".
    QString stringForLocationArray(const QList<QMLocation*>& locations) const;
    // The ordered components, most specific first (null entries skipped).
    QStringList locationComponentsForLocations(const QList<QMLocation*>& locations) const;

    // ---- Placemarks (no GPS fallback, no symbol filter, no count limit) ----

    QString localLocationStringForPlacemarks(const QList<QMPlacemark>& placemarks) const;
    QString contextStringForPlacemarks(const QList<QMPlacemark>& placemarks) const;
    QString locationStringForPlacemarks(const QList<QMPlacemark>& placemarks) const;
    static QStringList locationComponentsForPlacemarks(const QList<QMPlacemark>& placemarks);

    // ---- Legacy entry file ----

    // Place name, locality, administrative area and country (no state
    // expansion), the non-empty ones joined by ", "; else the raw
    // coordinate text when both coordinates are set; else "".
    static QString stringForEntryFileLocationObject(const QMEntryFileLocation& location);

    // ---- Helpers ----

    // The location's names with a United States state code written out.
    static ProcessedLocation processedLocationForLocation(QMLocation* location);
    // "12.35°N, 45.68°W": localised format and hemisphere letters, two
    // decimals; a latitude or longitude of 0 counts as north or east.
    static QString gpsStringForCoordinate(const QMLocationCoordinate2D& coordinate);
    static QString gpsStringForCoordinate(double latitude, double longitude)
    {
        return gpsStringForCoordinate(QMLocationCoordinate2D { latitude, longitude });
    }
    // "A", "A and B", "A, B, and C" (not localised).
    static QString commaSeparatedStringForArray(const QStringList& texts);
    // The distinct non-empty values of `key` ("country",
    // "administrativeArea", "localityName", "placeNameOrAddress",
    // "userLabelOrPlaceNameOrAddress") over the processed locations, in
    // order of first appearance.
    static QStringList locationNamesForLocations(const QList<ProcessedLocation>& locations, const QString& key);

    // The 51 two-letter postal codes of the United States and their names.
    static const QHash<QString, QString>& stateNameMap();

private:
    bool m_ignoreUserLabel = false;
    bool m_excludeCoordinates = false;
    qint64 m_maxComponentCount = 0;
};

// Shows one location through its own location formatter.
class QMCOREENTITIES_EXPORT QMCheckInFormatter {
public:
    QMLocationFormatter& locationFormatter() { return m_locationFormatter; }

    // A location: its locationStringForLocation(); anything else: null.
    QString stringForObjectValue(platform::ManagedObject* object) const;
    QString checkInStringFromLocation(platform::ManagedObject* object) const { return stringForObjectValue(object); }
    // Never converts back: false with "QMCheckInFormatter does not support
    // reverse conversion at this time".
    static bool getObjectValueForString(const QString& text, QString* errorDescription);

private:
    QMLocationFormatter m_locationFormatter;
};
