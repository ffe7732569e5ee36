#pragma once
// Locations as text for lists, panels and exports. A location's name
// components run from specific to general: the containing named region's
// name, else its user label, place name or address; its locality; its
// administrative area; its country. Components made only of digits and
// symbols are dropped unless nothing else is left, and a component equal to
// an earlier one is not repeated.

#include <QString>
#include <QStringList>

class QMLocation;

class QMLocationFormatter {
public:
    QMLocationFormatter() = default;

    // Without the GPS fallback, a location without names formats as none.
    void setShouldExcludeCoordinates(bool exclude) { m_excludeCoordinates = exclude; }
    bool shouldExcludeCoordinates() const { return m_excludeCoordinates; }

    // The first component, else the GPS text (unless excluded); null when
    // there is neither.
    QString localLocationStringForLocation(QMLocation* location) const;
    // The components after the first joined by ", ", else the GPS text.
    QString contextStringForLocation(QMLocation* location) const;
    // Address (or, without one, the display name), locality, administrative
    // area and country, the non-empty ones joined by ", "; without any, the
    // coordinate's GPS text when both coordinates are set; else "".
    QString addressStringForLocation(QMLocation* location) const;
    // Locality and administrative area, the non-empty ones joined by ", ".
    QString localityStringForLocation(QMLocation* location) const;

    // The name components of the location, specific first.
    static QStringList componentsForLocation(QMLocation* location);
    // "12.35° N, 45.68° W": two decimals and the hemisphere letters.
    static QString gpsStringForCoordinate(double latitude, double longitude);

private:
    bool m_excludeCoordinates = false;
};
