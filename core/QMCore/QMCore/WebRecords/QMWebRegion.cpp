/*
 * Maps two JSON shapes of a region, one with a nested "center" and one flat with an identifier,
 * and hashes the nested one. Each decode and encode pair names the same keys, so a key changed on
 * one side only would stop a record from surviving a round trip.
 */
#include "QMCore/WebRecords/QMWebRegion.h"

#include "QMCore/Transformers/QMArchivedValues.h"

void QMWebRegion::Coordinate::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("latitude", latitude);
    container.decode("longitude", longitude);
}

void QMWebRegion::Coordinate::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("latitude", latitude);
    container.encode("longitude", longitude);
}

void QMWebRegion::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("center", center);
    container.decode("radius", radius);
}

void QMWebRegion::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("center", center);
    container.encode("radius", radius);
}

// The latitude's hash seeds the longitude's, so order counts: (10, 20) and (20, 10) feed different
// input.
size_t qHash(const QMWebRegion::Coordinate& coordinate, size_t seed)
{
    using qm_web_location_detail::hashDouble;
    return hashDouble(coordinate.longitude, hashDouble(coordinate.latitude, seed));
}

size_t qHash(const QMWebRegion& region, size_t seed)
{
    return qm_web_location_detail::hashDouble(region.radius, qHash(region.center, seed));
}

void QMWebCircularRegion::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("latitude", latitude);
    container.decode("longitude", longitude);
    container.decode("radius", radius);
    container.decode("identifier", identifier);
}

void QMWebCircularRegion::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("latitude", latitude);
    container.encode("longitude", longitude);
    container.encode("radius", radius);
    container.encode("identifier", identifier);
}

CLCircularRegion QMWebCircularRegion::circularRegion() const
{
    // Absent members become 0 or an empty identifier, so a record without coordinates or radius
    // gives a region at latitude 0, longitude 0 with radius 0.
    return CLCircularRegion(latitude.value.value_or(0), longitude.value.value_or(0), radius.value.value_or(0),
        identifier.value.value_or(QStringLiteral("")));
}
