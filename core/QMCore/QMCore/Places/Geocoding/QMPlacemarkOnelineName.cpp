/*
 * Picks the first non-null candidate in a fixed order of preference.
 */
#include "QMCore/Places/Geocoding/QMPlacemarkOnelineName.h"

std::optional<QString> QMPlacemarkOnelineName(const QMPlacemark& placemark)
{
    // Only the first area is looked at; when it is null, later ones are not tried.
    if (!placemark.areasOfInterest.isEmpty() && !placemark.areasOfInterest.first().isNull())
        return placemark.areasOfInterest.first();
    // A name equal to the postal code is put off until the five area parts have been tried.
    if (!placemark.name.isNull() && (placemark.postalCode.isNull() || placemark.name != placemark.postalCode))
        return placemark.name;
    for (const QString* part : { &placemark.inlandWater, &placemark.subLocality, &placemark.locality,
                                 &placemark.subAdministrativeArea, &placemark.administrativeArea, &placemark.name }) {
        if (!part->isNull())
            return *part;
    }
    return std::nullopt;
}
