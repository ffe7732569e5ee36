// QMLocation's display names, through the location formatter.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

// Derives a location's display texts by giving each call its own formatter, and supplies the
// fallback chain of names. Only this method turns the coordinate fallback off, so a location
// without names gives null here but GPS text from the next one.
QString QMLocation::displayName()
{
    QMLocationFormatter formatter;
    formatter.setShouldExcludeCoordinates(true);
    return formatter.localLocationStringForLocation(this);
}

QString QMLocation::displayNameOrGPSCoordinates()
{
    return QMLocationFormatter().localLocationStringForLocation(this);
}

QString QMLocation::contextString()
{
    return QMLocationFormatter().contextStringForLocation(this);
}

QString QMLocation::placeNameOrAddress()
{
    const QString place = placeName();
    if (!place.isEmpty())
        return place;
    const QString street = address();
    if (!street.isEmpty())
        return street;
    // A null string, even when the stored values are empty but not null.
    return {};
}

QString QMLocation::userLabelOrPlaceNameOrAddress()
{
    // The named region outranks the user's label.
    const QString regionName = QMNamedRegion::nameForLocation(this);
    if (!regionName.isEmpty())
        return regionName;
    const QString label = userLabel();
    if (!label.isEmpty())
        return label;
    return placeNameOrAddress();
}
