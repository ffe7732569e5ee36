// Places as text: one location, lists of distinct names, GPS coordinates, state names and geocoder
// placemarks.
#include "core/entities/Places/QMLocationFormatter.h"

#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/entities/Places/QMFormatFilling.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Text/QMStringTransforms.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace location_formatting {

// Turns locations and geocoder placemarks into display text. The list texts share one cascade:
// distinct names are gathered from country down to place, going a level deeper only while the
// current one has fewer than two names, and the result is reversed so that the most local part
// comes first. The local, context and full strings are then slices or joins of that component
// list. Texts for a single location build on the same lists and fall back to coordinates, while
// the address texts join the fields directly.
const QString commaSeparator = QStringLiteral(", ");

// Keeps the given order, so the callers decide the order of the parts.
QStringList nonEmpty(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept;
}

// "%g° %@, %g° %@" with letters that are not localised: the fallback of the
// address texts, which name the coordinate as it is.
QString rawCoordinateText(double latitude, double longitude)
{
    // The sign is carried by the letter alone, hence the absolute values; zero counts as N and E.
    // Latitude 51.5 and longitude -0.12 give "51.5° N, 0.12° W". The numbers are formatted here
    // with six significant digits, because fillingFormat only inserts text.
    return fillingFormat(QStringLiteral("%g° %@, %g° %@"),
        { QString::number(std::fabs(latitude), 'g', 6), latitude >= 0 ? QStringLiteral("N") : QStringLiteral("S"),
            QString::number(std::fabs(longitude), 'g', 6),
            longitude >= 0 ? QStringLiteral("E") : QStringLiteral("W") });
}

// The distinct non-empty texts in order of first appearance.
void addDistinct(QStringList& into, const QString& value)
{
    // The comparison is exact, so names differing in case count as two.
    if (!value.isEmpty() && !into.contains(value))
        into.append(value);
}

// One level of the cascade: one to three values as an English list, more
// only for countries ("<first> + <n> others").
void addLevel(QStringList& components, const QStringList& values, bool summariseMany)
{
    // An unknown level adds no component, so no gap or stray separator shows up later.
    if (values.isEmpty())
        return;
    // Four or more values without summariseMany add nothing: four areas in one country leave just
    // the country. Five countries starting with France give "France + 4 others".
    if (values.size() <= 3)
        components.append(QMLocationFormatter::commaSeparatedStringForArray(values));
    else if (summariseMany)
        components.append(
            fillingFormat(QStringLiteral("%@ + %d others"), { values.first(), QLocale().toString(values.size() - 1) }));
}

// Null for a null pointer as well as for an object of another class, so callers need one test.
QMLocation* locationOf(platform::ManagedObject* object)
{
    return dynamic_cast<QMLocation*>(object);
}

} // namespace location_formatting

// ---- Helpers ----

const QHash<QString, QString>& QMLocationFormatter::stateNameMap()
{
    // Built on first use and kept for the life of the program, so references and iterators into it
    // stay valid.
    static const QHash<QString, QString> states {
        { QStringLiteral("AL"), QStringLiteral("Alabama") },
        { QStringLiteral("AK"), QStringLiteral("Alaska") },
        { QStringLiteral("AZ"), QStringLiteral("Arizona") },
        { QStringLiteral("AR"), QStringLiteral("Arkansas") },
        { QStringLiteral("CA"), QStringLiteral("California") },
        { QStringLiteral("CO"), QStringLiteral("Colorado") },
        { QStringLiteral("CT"), QStringLiteral("Connecticut") },
        { QStringLiteral("DE"), QStringLiteral("Delaware") },
        { QStringLiteral("FL"), QStringLiteral("Florida") },
        { QStringLiteral("GA"), QStringLiteral("Georgia") },
        { QStringLiteral("HI"), QStringLiteral("Hawaii") },
        { QStringLiteral("ID"), QStringLiteral("Idaho") },
        { QStringLiteral("IL"), QStringLiteral("Illinois") },
        { QStringLiteral("IN"), QStringLiteral("Indiana") },
        { QStringLiteral("IA"), QStringLiteral("Iowa") },
        { QStringLiteral("KS"), QStringLiteral("Kansas") },
        { QStringLiteral("KY"), QStringLiteral("Kentucky") },
        { QStringLiteral("LA"), QStringLiteral("Louisiana") },
        { QStringLiteral("ME"), QStringLiteral("Maine") },
        { QStringLiteral("MD"), QStringLiteral("Maryland") },
        { QStringLiteral("MA"), QStringLiteral("Massachusetts") },
        { QStringLiteral("MI"), QStringLiteral("Michigan") },
        { QStringLiteral("MN"), QStringLiteral("Minnesota") },
        { QStringLiteral("MS"), QStringLiteral("Mississippi") },
        { QStringLiteral("MO"), QStringLiteral("Missouri") },
        { QStringLiteral("MT"), QStringLiteral("Montana") },
        { QStringLiteral("NE"), QStringLiteral("Nebraska") },
        { QStringLiteral("NV"), QStringLiteral("Nevada") },
        { QStringLiteral("NH"), QStringLiteral("New Hampshire") },
        { QStringLiteral("NJ"), QStringLiteral("New Jersey") },
        { QStringLiteral("NM"), QStringLiteral("New Mexico") },
        { QStringLiteral("NY"), QStringLiteral("New York") },
        { QStringLiteral("NC"), QStringLiteral("North Carolina") },
        { QStringLiteral("ND"), QStringLiteral("North Dakota") },
        { QStringLiteral("OH"), QStringLiteral("Ohio") },
        { QStringLiteral("OK"), QStringLiteral("Oklahoma") },
        { QStringLiteral("OR"), QStringLiteral("Oregon") },
        { QStringLiteral("PA"), QStringLiteral("Pennsylvania") },
        { QStringLiteral("RI"), QStringLiteral("Rhode Island") },
        { QStringLiteral("SC"), QStringLiteral("South Carolina") },
        { QStringLiteral("SD"), QStringLiteral("South Dakota") },
        { QStringLiteral("TN"), QStringLiteral("Tennessee") },
        { QStringLiteral("TX"), QStringLiteral("Texas") },
        { QStringLiteral("UT"), QStringLiteral("Utah") },
        { QStringLiteral("VT"), QStringLiteral("Vermont") },
        { QStringLiteral("VA"), QStringLiteral("Virginia") },
        { QStringLiteral("WA"), QStringLiteral("Washington") },
        { QStringLiteral("WV"), QStringLiteral("West Virginia") },
        { QStringLiteral("WI"), QStringLiteral("Wisconsin") },
        { QStringLiteral("WY"), QStringLiteral("Wyoming") },
        { QStringLiteral("DC"), QStringLiteral("District of Columbia") },
    };
    return states;
}

// Copies the names once so that the cascade works on plain strings. The pointer is kept but not
// owned, so the location has to outlive the result.
QMLocationFormatter::ProcessedLocation QMLocationFormatter::processedLocationForLocation(QMLocation* location)
{
    ProcessedLocation processed;
    if (!location)
        return processed;
    processed.location = location;
    processed.placeName = location->placeName();
    processed.localityName = location->localityName();
    processed.administrativeArea = location->administrativeArea();
    processed.country = location->country();
    processed.address = location->address();
    // The country decides first, because the same two letters can mean another area elsewhere:
    // "WA" becomes "Washington" only with a United States country.
    if (processed.country == QLatin1String("United States") || processed.country == QLatin1String("USA")) {
        // The lookup is exact; a full name or an unknown code is not found and stays as stored.
        const auto state = stateNameMap().constFind(processed.administrativeArea);
        if (state != stateNameMap().constEnd())
            processed.administrativeArea = *state;
    }
    return processed;
}

// The localised counterpart of rawCoordinateText, with two decimals: 51.507 and -0.128 give
// "51.51°N, 0.13°W" in the untranslated format.
QString QMLocationFormatter::gpsStringForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    const QString north = QMCoreLocalizedString(
        QStringLiteral("N"), QStringLiteral("An abbreviation for 'North', used in GPS coordinates"));
    const QString south = QMCoreLocalizedString(
        QStringLiteral("S"), QStringLiteral("An abbreviation for 'South', used in GPS coordinates"));
    const QString east = QMCoreLocalizedString(
        QStringLiteral("E"), QStringLiteral("An abbreviation for 'East', used in GPS coordinates"));
    const QString west = QMCoreLocalizedString(
        QStringLiteral("W"), QStringLiteral("An abbreviation for 'West', used in GPS coordinates"));
    const QString format = QMCoreLocalizedString(
        QStringLiteral("%0.2f°%@, %0.2f°%@"), QStringLiteral("GPS coordinates. As in '25°N, 42°W'."));
    // Values are filled by position, so a translated format has to keep the order latitude,
    // letter, longitude, letter.
    return fillingFormat(format,
        { QString::number(std::fabs(coordinate.latitude), 'f', 2), coordinate.latitude < 0 ? south : north,
            QString::number(std::fabs(coordinate.longitude), 'f', 2), coordinate.longitude < 0 ? west : east });
}

// Gives "A", "A and B" or "A, B, and C"; no texts give an empty string. The joining words are
// English and not localised.
QString QMLocationFormatter::commaSeparatedStringForArray(const QStringList& texts)
{
    const qsizetype count = texts.size();
    QString result;
    for (qsizetype i = 0; i < count; ++i) {
        result += texts.at(i);
        // The count is signed, which matters for one text: count - 2 is -1, neither branch applies
        // and no separator follows.
        if (i < count - 2)
            result += location_formatting::commaSeparator;
        else if (i == count - 2)
            result += count == 2 ? QStringLiteral(" and ") : QStringLiteral(", and ");
    }
    return result;
}

// The first three keys read the prepared copies, so state names are already written out; the two
// label keys ask the location itself and skip an entry without one. An unknown key gives an empty
// list.
QStringList QMLocationFormatter::locationNamesForLocations(
    const QList<ProcessedLocation>& locations, const QString& key)
{
    QStringList names;
    for (const ProcessedLocation& processed : locations) {
        if (key == QLatin1String("country"))
            location_formatting::addDistinct(names, processed.country);
        else if (key == QLatin1String("administrativeArea"))
            location_formatting::addDistinct(names, processed.administrativeArea);
        else if (key == QLatin1String("localityName"))
            location_formatting::addDistinct(names, processed.localityName);
        else if (key == QLatin1String("placeNameOrAddress") && processed.location)
            location_formatting::addDistinct(names, processed.location->placeNameOrAddress());
        else if (key == QLatin1String("userLabelOrPlaceNameOrAddress") && processed.location)
            location_formatting::addDistinct(names, processed.location->userLabelOrPlaceNameOrAddress());
    }
    return names;
}

// ---- Components ----

QStringList QMLocationFormatter::locationComponentsForLocations(const QList<QMLocation*>& locations) const
{
    QList<ProcessedLocation> processed;
    // Null entries are dropped, so a list of nulls behaves like an empty one.
    for (QMLocation* location : locations) {
        if (location)
            processed.append(processedLocationForLocation(location));
    }
    QStringList components;
    const QStringList countries = locationNamesForLocations(processed, QStringLiteral("country"));
    location_formatting::addLevel(components, countries, true);
    // Zero names also lead on to the next level, so a location without a country can still show
    // its area or locality. Two or more stop the descent, because finer names would no longer
    // belong to one shared place.
    if (countries.size() < 2) {
        const QStringList areas = locationNamesForLocations(processed, QStringLiteral("administrativeArea"));
        location_formatting::addLevel(components, areas, false);
        if (areas.size() < 2) {
            const QStringList localities = locationNamesForLocations(processed, QStringLiteral("localityName"));
            location_formatting::addLevel(components, localities, false);
            if (localities.size() < 2) {
                const QStringList names = locationNamesForLocations(processed,
                    m_ignoreUserLabel ? QStringLiteral("placeNameOrAddress")
                                      : QStringLiteral("userLabelOrPlaceNameOrAddress"));
                // Places are named only when there is exactly one; several within one locality are
                // represented by the locality.
                if (names.size() == 1)
                    components.append(names.first());
            }
        }
    }
    // Collected from the country inwards, but read the other way round: "San Francisco",
    // "California", "United States". The callers that take the first component as the local one
    // rely on this.
    std::reverse(components.begin(), components.end());

    QStringList named;
    for (const QString& component : components) {
        if (!isOnlyNumbersAndSymbols(component))
            named.append(component);
    }
    // Components that are only numbers and symbols are dropped unless nothing else is left, so
    // such a location still has a text.
    if (!named.isEmpty())
        components = named;
    // Cuts from the broad end, keeping the most local parts. It runs after the filter, so a
    // dropped component does not use up a place; a limit below 1 means no limit.
    if (m_maxComponentCount >= 1 && components.size() > m_maxComponentCount)
        components = components.mid(0, m_maxComponentCount);
    return components;
}

// The same cascade for geocoder results, but without the number filter, the component limit or the
// writing out of state codes, so "CA" stays "CA".
QStringList QMLocationFormatter::locationComponentsForPlacemarks(const QList<QMPlacemark>& placemarks)
{
    QStringList countries, areas, localities, oceans, inlandWaters, names;
    for (const QMPlacemark& placemark : placemarks) {
        location_formatting::addDistinct(countries, placemark.country);
        location_formatting::addDistinct(areas, placemark.administrativeArea);
        location_formatting::addDistinct(localities, placemark.locality);
        location_formatting::addDistinct(oceans, placemark.ocean);
        location_formatting::addDistinct(inlandWaters, placemark.inlandWater);
        location_formatting::addDistinct(names, placemark.name);
    }
    QStringList components;
    location_formatting::addLevel(components, countries, true);
    if (countries.size() < 2) {
        location_formatting::addLevel(components, areas, false);
        if (areas.size() < 2) {
            location_formatting::addLevel(components, localities, false);
            if (localities.size() < 2) {
                // Each of the three is added independently if it has exactly one distinct value.
                // After the reversal the name comes first, then the inland water, then the ocean,
                // then the locality.
                for (const QStringList* single : { &oceans, &inlandWaters, &names }) {
                    if (single->size() == 1)
                        components.append(single->first());
                }
            }
        }
    }
    std::reverse(components.begin(), components.end());
    return components;
}

// ---- Lists ----

QString QMLocationFormatter::localLocationStringForLocations(const QList<QMLocation*>& locations) const
{
    const QStringList components = locationComponentsForLocations(locations);
    // No components give an empty string that is not null; localLocationStringForLocation turns
    // that into a null one.
    return components.isEmpty() ? QStringLiteral("") : components.first();
}

QString QMLocationFormatter::contextStringForLocations(const QList<QMLocation*>& locations) const
{
    // Everything after the part that localLocationStringForLocations shows, so the two can be
    // displayed together without repeating it. With one component or none it is empty.
    return locationComponentsForLocations(locations).mid(1).join(location_formatting::commaSeparator);
}

QString QMLocationFormatter::locationStringForLocations(const QList<QMLocation*>& locations) const
{
    return locationComponentsForLocations(locations).join(location_formatting::commaSeparator);
}

QString QMLocationFormatter::stringForLocationArray(const QList<QMLocation*>& locations) const
{
    // The same components as in locationStringForLocations, set apart by a middle dot.
    return locationComponentsForLocations(locations).join(QStringLiteral(" · "));
}

QString QMLocationFormatter::localLocationStringForPlacemarks(const QList<QMPlacemark>& placemarks) const
{
    const QStringList components = locationComponentsForPlacemarks(placemarks);
    return components.isEmpty() ? QStringLiteral("") : components.first();
}

QString QMLocationFormatter::contextStringForPlacemarks(const QList<QMPlacemark>& placemarks) const
{
    // Skips the first component, which localLocationStringForPlacemarks returns.
    return locationComponentsForPlacemarks(placemarks).mid(1).join(location_formatting::commaSeparator);
}

QString QMLocationFormatter::locationStringForPlacemarks(const QList<QMPlacemark>& placemarks) const
{
    return locationComponentsForPlacemarks(placemarks).join(location_formatting::commaSeparator);
}

// ---- One location ----

QString QMLocationFormatter::stringForObjectValue(platform::ManagedObject* object) const
{
    QMLocation* location = location_formatting::locationOf(object);
    // A null string marks an object that is not a location.
    return location ? locationStringForLocation(location) : QString();
}

QString QMLocationFormatter::stringForObjectValue(const QSet<QMLocation*>& locations) const
{
    // A QSet has no defined order, so the order of names within a level, and the country that
    // leads "+ n others", may vary. Where the order matters, pass a list to
    // stringForLocationArray.
    return stringForLocationArray(QList<QMLocation*>(locations.begin(), locations.end()));
}

// Tries the most local component first, then the coordinates unless m_excludeCoordinates is set.
QString QMLocationFormatter::localLocationStringForLocation(QMLocation* location) const
{
    if (!location)
        return {};
    QString text = localLocationStringForLocations({ location });
    if (text.isEmpty() && !m_excludeCoordinates)
        text = gpsStringForCoordinate(location->coordinate());
    // Changes an empty result into a null string, so callers can test for "no text" with isNull().
    return text.isEmpty() ? QString() : text;
}

// A location with a single component has no context of its own, so its coordinates take that
// place.
QString QMLocationFormatter::contextStringForLocation(QMLocation* location) const
{
    if (!location)
        return {};
    const QString text = contextStringForLocations({ location });
    return text.isEmpty() ? gpsStringForCoordinate(location->coordinate()) : text;
}

// The full component list, or the coordinates when no component has a name; with a location given,
// the text is therefore not empty.
QString QMLocationFormatter::locationStringForLocation(QMLocation* location) const
{
    if (!location)
        return {};
    const QString text = locationStringForLocations({ location });
    return text.isEmpty() ? gpsStringForCoordinate(location->coordinate()) : text;
}

// Built from the prepared copy, so a United States location reads "San Francisco, California" even
// if "CA" is stored. A missing part leaves no separator, and there is no fallback to coordinates.
QString QMLocationFormatter::localityStringForLocation(QMLocation* location) const
{
    if (!location)
        return QStringLiteral("");
    const ProcessedLocation processed = processedLocationForLocation(location);
    return location_formatting::nonEmpty({ processed.localityName, processed.administrativeArea })
        .join(location_formatting::commaSeparator);
}

QString QMLocationFormatter::placeStringForLocation(QMLocation* location) const
{
    if (!location)
        return QStringLiteral("");
    QStringList parts;
    // A name from QMNamedRegion wins over the stored place name, which is used only if the region
    // name is null.
    QString place = QMNamedRegion::nameForLocation(location);
    if (place.isNull())
        place = location->placeName();
    if (!place.isNull())
        parts.append(place);
    // The tests here are for null, not for empty: an empty string that is not null is joined like
    // any other part.
    if (const QString locality = location->localityName(); !locality.isNull())
        parts.append(locality);
    return parts.join(location_formatting::commaSeparator);
}

// Works in three stages: the named parts, then the raw coordinates, then an empty string.
QString QMLocationFormatter::addressStringForLocation(QMLocation* location) const
{
    if (!location)
        return QStringLiteral("");
    const ProcessedLocation processed = processedLocationForLocation(location);
    QString first = processed.address;
    // The display name stands in for a missing address, so the text can still start with something
    // more specific than the locality.
    if (first.isEmpty())
        first = location->displayName();
    const QStringList parts = location_formatting::nonEmpty(
        { first, processed.localityName, processed.administrativeArea, processed.country });
    if (!parts.isEmpty())
        return parts.join(location_formatting::commaSeparator);
    // Both values must be present; half a coordinate is not shown.
    if (location->latitude() && location->longitude())
        return location_formatting::rawCoordinateText(*location->latitude(), *location->longitude());
    return QStringLiteral("");
}

// The bits choose the parts, but the order is fixed by the code below and not by the mask. There
// is no fallback: a mask that matches nothing gives an empty text, even if coordinates exist.
QString QMLocationFormatter::addressStringForLocation(QMLocation* location, std::uint32_t components) const
{
    if (!location)
        return QStringLiteral("");
    const ProcessedLocation processed = processedLocationForLocation(location);
    QStringList parts;
    // Skips a part whose bit is not set or whose value is null; an empty value that is not null is
    // still joined.
    const auto add = [&](std::uint32_t bit, const QString& value) {
        if ((components & bit) && !value.isNull())
            parts.append(value);
    };
    // The region name replaces the stored place name but does not stand in for a missing one,
    // unlike in placeStringForLocation.
    if ((components & QMLocationFormatterComponentPlaceName) && !processed.placeName.isNull()) {
        const QString region = QMNamedRegion::nameForLocation(location);
        parts.append(region.isNull() ? processed.placeName : region);
    }
    add(QMLocationFormatterComponentDisplayName, location->displayName());
    add(QMLocationFormatterComponentAddress, processed.address);
    add(QMLocationFormatterComponentLocality, processed.localityName);
    add(QMLocationFormatterComponentAdministrativeArea, processed.administrativeArea);
    add(QMLocationFormatterComponentCountry, processed.country);
    return parts.join(location_formatting::commaSeparator);
}

// ---- Legacy entry file ----

QString QMLocationFormatter::stringForEntryFileLocationObject(const QMEntryFileLocation& location)
{
    // Uses the names as the file has them, so a state code is not written out. The Foursquare ID
    // and the region play no part in the text.
    const QStringList parts = location_formatting::nonEmpty(
        { location.placeName, location.localityName, location.administrativeArea, location.country });
    if (!parts.isEmpty())
        return parts.join(location_formatting::commaSeparator);
    // Reached only when all four names are empty; a latitude without a longitude gives an empty
    // text.
    if (location.latitude && location.longitude)
        return location_formatting::rawCoordinateText(*location.latitude, *location.longitude);
    return QStringLiteral("");
}

// ---- Check-in formatter ----

QString QMCheckInFormatter::stringForObjectValue(platform::ManagedObject* object) const
{
    // Delegates to the location formatter it holds, so that formatter's settings apply here as
    // well; an object that is not a location gives a null string.
    QMLocation* location = location_formatting::locationOf(object);
    return location ? m_locationFormatter.locationStringForLocation(location) : QString();
}

// Formatting goes one way: this returns false for any text. A caller may pass null if it does not
// want the description.
bool QMCheckInFormatter::getObjectValueForString(const QString& /*text*/, QString* errorDescription)
{
    if (errorDescription)
        *errorDescription = QStringLiteral("QMCheckInFormatter does not support reverse conversion at this time");
    return false;
}
