// The wire forms of circular regions: hashing and the circular region of a visit's location.
#include "core/sync/WebRecords/Records/QMWebRegion.h"

#include "core/model/Transformers/QMArchivedValues.h"

size_t qHash(const QMWebRegion::Coordinate& coordinate, size_t seed)
{
    using qm_web_location_detail::hashDouble;
    return hashDouble(coordinate.longitude, hashDouble(coordinate.latitude, seed));
}

size_t qHash(const QMWebRegion& region, size_t seed)
{
    return qm_web_location_detail::hashDouble(region.radius, qHash(region.center, seed));
}

CLCircularRegion QMWebCircularRegion::circularRegion() const
{
    return CLCircularRegion(latitude.value.value_or(0), longitude.value.value_or(0), radius.value.value_or(0),
        identifier.value.value_or(QStringLiteral("")));
}
