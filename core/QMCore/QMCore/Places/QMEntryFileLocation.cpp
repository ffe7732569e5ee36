/*
 * Turns a loosely typed property list into a location, field by field, so one unreadable value
 * leaves the others intact. Numbers and strings go through two helpers that differ in strictness.
 */
#include "QMCore/Places/QMEntryFileLocation.h"

namespace {

// Accepts whatever QVariant can convert, so the string "59.9" reads as 59.9. Zero is a real value
// and stays distinct from none.
std::optional<double> legacyLocationNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

// Takes strings only: a number stored under a text key gives a null string, not its digits.
QString legacyLocationString(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

} // namespace

std::optional<QMEntryFileLocation> QMEntryFileLocation::fromPropertyList(const std::optional<QVariantMap>& values)
{
    if (!values || values->isEmpty())
        return std::nullopt;
    QMEntryFileLocation location;
    location.placeName = legacyLocationString(values->value(QStringLiteral("Place Name")));
    location.localityName = legacyLocationString(values->value(QStringLiteral("Locality")));
    location.administrativeArea = legacyLocationString(values->value(QStringLiteral("Administrative Area")));
    location.country = legacyLocationString(values->value(QStringLiteral("Country")));
    location.latitude = legacyLocationNumber(values->value(QStringLiteral("Latitude")));
    location.longitude = legacyLocationNumber(values->value(QStringLiteral("Longitude")));
    location.foursquareID = legacyLocationString(values->value(QStringLiteral("Foursquare ID")));
    // A missing region or center becomes an empty map, whose lookups then read as none.
    const QVariantMap region = values->value(QStringLiteral("Region")).toMap();
    const QVariantMap center = region.value(QStringLiteral("Center")).toMap();
    const std::optional<double> radius = legacyLocationNumber(region.value(QStringLiteral("Radius")));
    const std::optional<double> latitude = legacyLocationNumber(center.value(QStringLiteral("Latitude")));
    const std::optional<double> longitude = legacyLocationNumber(center.value(QStringLiteral("Longitude")));
    // A region needs all three numbers; its identifier may be null.
    if (radius && latitude && longitude)
        location.region = CLCircularRegion(*latitude, *longitude, *radius,
                                           legacyLocationString(region.value(QStringLiteral("Identifier"))));
    return location;
}
