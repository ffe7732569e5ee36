// A legacy entry file's location: read leniently from and written to its property list, with the
// mapped key access.
#include "core/entities/Places/QMEntryFileLocation.h"

namespace {

// Converts a legacy location between its property list and QMEntryFileLocation by way of a mapped
// wrapper. Reading goes through the import map, whose functions turn loose values into numbers and
// a region before they reach the properties by name; writing runs the reversed map over the same
// names. The property names therefore have to agree between the maps, valueForKey and
// setValueForKey. A value that cannot be read becomes an empty one instead of failing the whole
// location.
std::optional<double> legacyLocationNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

// The number reader in the shape a mapping function needs: an invalid QVariant stands for "none",
// so a missing latitude is not confused with 0 degrees.
QVariant legacyLocationNumberValue(const QVariant& value)
{
    const std::optional<double> number = legacyLocationNumber(value);
    return number ? QVariant(*number) : QVariant();
}

QVariant legacyLocationOptionalValue(const std::optional<double>& number)
{
    return number ? QVariant(*number) : QVariant();
}

// A value that is not a dictionary turns into an empty map, and its lookups then fail like missing
// keys.
QVariant legacyLocationRegionFromDict(const QVariant& value)
{
    const QVariantMap region = value.toMap();
    const QVariantMap center = region.value(QStringLiteral("Center")).toMap();
    const std::optional<double> radius = legacyLocationNumber(region.value(QStringLiteral("Radius")));
    const std::optional<double> latitude = legacyLocationNumber(center.value(QStringLiteral("Latitude")));
    const std::optional<double> longitude = legacyLocationNumber(center.value(QStringLiteral("Longitude")));
    // A region is all or nothing: without a radius, latitude or longitude there is no circle. The
    // identifier is not required.
    if (!radius || !latitude || !longitude)
        return {};
    return QVariant::fromValue(
        CLCircularRegion(*latitude, *longitude, *radius, QMMappedText(region.value(QStringLiteral("Identifier")))));
}

// Takes only a variant holding exactly a CLCircularRegion; anything else gives an invalid value.
// The identifier is not written, so it does not survive a round trip through the dictionary.
QVariant legacyLocationRegionToDict(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<CLCircularRegion>())
        return {};
    const CLCircularRegion region = value.value<CLCircularRegion>();
    return QVariantMap { { QStringLiteral("Center"),
                             QVariantMap { { QStringLiteral("Latitude"), region.latitude() },
                                 { QStringLiteral("Longitude"), region.longitude() } } },
        { QStringLiteral("Radius"), region.radius() } };
}

// Older files leave a name empty rather than out; the stored form has none.
QVariant legacyLocationNameValue(const QString& name)
{
    return name.isEmpty() ? QVariant() : QVariant(name);
}

} // namespace

// No dictionary and an empty one both mean "no location", which keeps them apart from a location
// whose fields are all empty.
std::optional<QMEntryFileLocation> QMEntryFileLocation::fromPropertyList(const std::optional<QVariantMap>& values)
{
    if (!values || values->isEmpty())
        return std::nullopt;
    return QMMappedImport<QMEntryFileLocationMapped>(QVariant(*values))->location;
}

QVariantMap QMEntryFileLocation::propertyList() const
{
    // The wrapper holds a copy, so exporting leaves this object untouched.
    QMEntryFileLocationMapped mapped;
    mapped.location = *this;
    return *QMMappedExportDictionary(&mapped);
}

QMObjectMap QMEntryFileLocationMapped::importMap()
{
    // These texts need no mapping function; setValueForKey turns them into strings. The numbers
    // and the region are added below with theirs.
    QMObjectMap map(QVariantMap { { QStringLiteral("Place Name"), QStringLiteral("placeName") },
        { QStringLiteral("Locality"), QStringLiteral("localityName") },
        { QStringLiteral("Administrative Area"), QStringLiteral("administrativeArea") },
        { QStringLiteral("Country"), QStringLiteral("country") },
        { QStringLiteral("Foursquare ID"), QStringLiteral("foursquareID") } });
    map.addMapping(QStringLiteral("Latitude"), QStringLiteral("latitude"), legacyLocationNumberValue);
    map.addMapping(QStringLiteral("Longitude"), QStringLiteral("longitude"), legacyLocationNumberValue);
    map.addMapping(QStringLiteral("Region"), QStringLiteral("region"), legacyLocationRegionFromDict);
    return map;
}

QMObjectMap QMEntryFileLocationMapped::exportMap() const
{
    // Derived from the import map, so a key added there is also written here.
    QMObjectMap map = importMap().reverseMap();
    // The region needs its own function for this direction, since the import one expects a
    // dictionary and here the value is a CLCircularRegion.
    map.addMapping(QStringLiteral("region"), QStringLiteral("Region"), legacyLocationRegionToDict);
    return map;
}

// Absent values come back as invalid variants. The four place names pass through
// legacyLocationNameValue, so an empty one counts as absent; an unknown key gives an invalid
// variant too.
QVariant QMEntryFileLocationMapped::valueForKey(const QString& key) const
{
    if (key == u"placeName")
        return legacyLocationNameValue(location.placeName);
    if (key == u"localityName")
        return legacyLocationNameValue(location.localityName);
    if (key == u"administrativeArea")
        return legacyLocationNameValue(location.administrativeArea);
    if (key == u"country")
        return legacyLocationNameValue(location.country);
    if (key == u"foursquareID")
        return QMMappedTextValue(location.foursquareID);
    if (key == u"latitude")
        return legacyLocationOptionalValue(location.latitude);
    if (key == u"longitude")
        return legacyLocationOptionalValue(location.longitude);
    if (key == u"region")
        return location.region ? QVariant::fromValue(*location.region) : QVariant();
    return {};
}

// Sets one property by name and ignores unknown names. Numbers are read leniently again, so a
// direct caller may pass text; an unreadable number or a value of another type than
// CLCircularRegion clears the field.
void QMEntryFileLocationMapped::setValueForKey(const QString& key, const QVariant& value)
{
    if (key == u"placeName")
        location.placeName = QMMappedText(value);
    else if (key == u"localityName")
        location.localityName = QMMappedText(value);
    else if (key == u"administrativeArea")
        location.administrativeArea = QMMappedText(value);
    else if (key == u"country")
        location.country = QMMappedText(value);
    else if (key == u"foursquareID")
        location.foursquareID = QMMappedText(value);
    else if (key == u"latitude")
        location.latitude = legacyLocationNumber(value);
    else if (key == u"longitude")
        location.longitude = legacyLocationNumber(value);
    else if (key == u"region")
        location.region = value.metaType() == QMetaType::fromType<CLCircularRegion>()
            ? std::optional(value.value<CLCircularRegion>())
            : std::nullopt;
}
