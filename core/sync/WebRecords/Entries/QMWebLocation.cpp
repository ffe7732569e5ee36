// Entry and audio locations on the wire: made from local locations, applied back, and coded with a
// required coordinate.
#include "core/sync/WebRecords/Entries/QMWebLocation.h"

#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/model/Transformers/QMArchivedValues.h"

#include <limits>

namespace {

// Keeps null and empty apart: a null text becomes absent, while an empty one stays present.
// entryLocation() and update() go the other way and turn absent into a null text.
std::optional<QString> locationText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

// The stored region, when the location has one.
std::optional<CLCircularRegion> locationRegion(QMLocation& location)
{
    // The raw attribute is checked first, so that a location without a region is answered as none
    // before region() is called.
    const QVariant stored = location.valueForKey(QMLocationAttributes::region());
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    return location.region();
}

void clearLocationRegion(QMLocation& location)
{
    // An invalid variant is what locationRegion() reads as no region.
    location.setValueForKey(QMLocationAttributes::region(), QVariant());
}

// Narrows a wire number to the stored 16-bit floor, dropping any fraction toward zero: 2.9 gives 2
// and -1.7 gives -1. Values outside -32768 to 32767, such as 40000, give none.
std::optional<qint16> locationFloor(std::optional<double> value)
{
    // The range test is negated as a whole so that NaN, which fails both comparisons, is rejected
    // too. Casting an out-of-range double to an integer would be undefined.
    if (!value || !(*value >= std::numeric_limits<qint16>::min() && *value <= std::numeric_limits<qint16>::max()))
        return std::nullopt;
    return static_cast<qint16>(*value);
}

// Both ends of each range count as valid. NaN in either part fails its comparisons, so it is
// invalid.
bool isValidLocationCoordinate(const QMLocationCoordinate2D& coordinate)
{
    return coordinate.latitude >= -90 && coordinate.latitude <= 90 && coordinate.longitude >= -180
        && coordinate.longitude <= 180;
}

// The plain setters of the stored attributes: the location's own user-label
// setter also moves the region and clears heading and speed, which a record
// states for itself.
void setLocationUserLabelOnly(QMLocation& location, const QString& label)
{
    location._QMLocation::setUserLabel(label);
}

} // namespace

// Gives none for a null location and for one whose coordinate is out of range, because latitude
// and longitude are plain values in this form and cannot be left out.
std::optional<QMWebLocation> QMWebLocation::fromLocation(QMLocation* location)
{
    if (!location)
        return std::nullopt;
    const QMLocationCoordinate2D coordinate = location->coordinate();
    if (!isValidLocationCoordinate(coordinate))
        return std::nullopt;
    BackingData data;
    data.latitude = coordinate.latitude;
    data.longitude = coordinate.longitude;
    data.localityName = locationText(location->localityName());
    data.administrativeArea = locationText(location->administrativeArea());
    data.country = locationText(location->country());
    data.placeName = locationText(location->placeName());
    data.userLabel = locationText(location->userLabel());
    data.timeZoneName = locationText(location->timeZoneName());
    // Only the centre and the radius are carried; the region's identifier is not part of this
    // form.
    if (const std::optional<CLCircularRegion> region = locationRegion(*location))
        data.region = QMWebRegion { { region->latitude(), region->longitude() }, region->radius() };
    data.altitude = location->altitude();
    data.heading = location->heading();
    data.speed = location->speed();
    data.streetAddress = locationText(location->address());
    if (const std::optional<qint16> floor = location->floorLevel())
        data.floorLevel = static_cast<qint64>(*floor);
    return QMWebLocation(std::move(data));
}

// Builds a new detached location and leaves the caller to attach it. Absent texts become null, and
// absent numbers are set as none.
QMDetachedObject QMWebLocation::entryLocation() const
{
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Location"));
    // The pointer only borrows from `object`, which keeps ownership. The cast also gives null when
    // no instance was made, so one check covers both cases.
    auto* location = dynamic_cast<QMLocation*>(object.get());
    if (!location)
        return nullptr;
    location->setLocalityName(m_data.localityName.value.value_or(QString()));
    location->setAdministrativeArea(m_data.administrativeArea.value.value_or(QString()));
    location->setCountry(m_data.country.value.value_or(QString()));
    location->setPlaceName(m_data.placeName.value.value_or(QString()));
    setLocationUserLabelOnly(*location, m_data.userLabel.value.value_or(QString()));
    // The qualified call goes straight to the base class setter, as in setLocationUserLabelOnly().
    location->_QMLocation::setTimeZoneName(m_data.timeZoneName.value.value_or(QString()));
    location->setAddress(m_data.streetAddress.value.value_or(QString()));
    location->setLatitude(m_data.latitude);
    location->setLongitude(m_data.longitude);
    // A region sent without a radius gets radius 0. Without a region in the record, the new
    // object's region is not touched.
    if (const std::optional<QMWebRegion>& region = m_data.region.value)
        location->setRegion(CLCircularRegion(
            region->center.latitude, region->center.longitude, region->radius.value_or(0), QStringLiteral("")));
    location->setAltitude(m_data.altitude.value);
    location->setHeading(m_data.heading.value);
    location->setSpeed(m_data.speed.value);
    // A level that does not fit 16 bits, such as 40000, is set as none; the rest of the location
    // is still built.
    std::optional<qint16> floor;
    if (const std::optional<qint64>& level = m_data.floorLevel.value)
        floor = locationFloor(static_cast<double>(*level));
    location->setFloorLevel(floor);
    return object;
}

// Turns the stored location into its wire form and compares the two records, so details the wire
// form lacks cannot cause a difference. A null location or an invalid coordinate never matches.
// updateEntry() relies on this to leave a matching place alone, so a field added to the record
// must also be filled in fromLocation().
bool QMWebLocation::describes(QMLocation* location) const
{
    const std::optional<QMWebLocation> sent = fromLocation(location);
    return sent && *sent == *this;
}

// Each step's result seeds the next, with the nested calls working from the inside out: latitude
// before longitude, altitude before heading and speed. Whatever is hashed here must also count in
// equality, or equal records could hash differently.
size_t qHash(const QMWebLocation& location, size_t seed)
{
    using qm_web_location_detail::hashDouble;
    const QMWebLocation::BackingData& d = location.backingData();
    seed = hashDouble(d.longitude, hashDouble(d.latitude, seed));
    seed = qHashMulti(seed, d.localityName, d.administrativeArea, d.country, d.placeName, d.region, d.userLabel);
    seed = hashDouble(d.speed.value, hashDouble(d.heading.value, hashDouble(d.altitude.value, seed)));
    return qHashMulti(seed, d.streetAddress, d.floorLevel, d.timeZoneName);
}

// ---- Record-sync form ---------------------------------------------------------

QMCodableWebLocation QMCodableWebLocation::fromLocation(QMLocation& location)
{
    // Unlike QMWebLocation::fromLocation(), this does not check the coordinate: latitude and
    // longitude are taken as stored, and update() accepts a record without them.
    QMCodableWebLocation result;
    result.localityName = locationText(location.localityName());
    result.administrativeArea = locationText(location.administrativeArea());
    result.country = locationText(location.country());
    result.placeName = locationText(location.placeName());
    result.userLabel = locationText(location.userLabel());
    result.timeZoneName = locationText(location.timeZoneName());
    result.streetAddress = locationText(location.address());
    result.latitude = location.latitude();
    result.longitude = location.longitude();
    result.altitude = location.altitudeValue();
    result.heading = location.headingValue();
    result.speed = location.speedValue();
    if (const std::optional<qint16> floor = location.floorLevel())
        result.floorLevel = static_cast<double>(*floor);
    // This form also carries the region's identifier, which update() passes back through
    // circularRegion().
    if (const std::optional<CLCircularRegion> region = locationRegion(location)) {
        QMWebCircularRegion wire;
        wire.latitude = region->latitude();
        wire.longitude = region->longitude();
        wire.radius = region->radius();
        wire.identifier = region->identifier();
        result.region = wire;
    }
    return result;
}

// Absence has two meanings here. An absent text or region clears the stored one, while an absent
// number, floor level or time zone name leaves it alone. A record with neither country nor
// altitude therefore clears the country and keeps the altitude. Values equal to the stored ones
// are not written again.
void QMCodableWebLocation::update(QMLocation& location) const
{
    using Helpers = QMManagedObjectHelpers;
    const auto textValue = [](const Lenient<QString>& value) { return value.value.value_or(QString()); };
    const auto setDoubleIfPresent = [&](const Lenient<double>& value, auto getter, auto setter) {
        if (value.value)
            Helpers::updateIfNotEqual(location, getter, setter, std::optional<double>(*value.value));
    };

    Helpers::updateIfNotEqual(
        location, &QMLocation::localityName, &QMLocation::setLocalityName, textValue(localityName));
    Helpers::updateIfNotEqual(
        location, &QMLocation::administrativeArea, &QMLocation::setAdministrativeArea, textValue(administrativeArea));
    Helpers::updateIfNotEqual(location, &QMLocation::country, &QMLocation::setCountry, textValue(country));
    Helpers::updateIfNotEqual(location, &QMLocation::placeName, &QMLocation::setPlaceName, textValue(placeName));
    setDoubleIfPresent(latitude, &QMLocation::latitude, &QMLocation::setLatitude);
    setDoubleIfPresent(longitude, &QMLocation::longitude, &QMLocation::setLongitude);
    // The plain setter matters here: coordinate, heading, speed and region are each applied from
    // the record on their own.
    Helpers::updateIfNotEqual(location, &QMLocation::userLabel, &setLocationUserLabelOnly, textValue(userLabel));
    setDoubleIfPresent(altitude, &QMLocation::altitude, &QMLocation::setAltitude);
    setDoubleIfPresent(heading, &QMLocation::heading, &QMLocation::setHeading);
    setDoubleIfPresent(speed, &QMLocation::speed, &QMLocation::setSpeed);
    Helpers::updateIfNotEqual(location, &QMLocation::address, &QMLocation::setAddress, textValue(streetAddress));
    // A level outside the 16-bit range is skipped and the stored floor stays, whereas
    // entryLocation() sets none in that case.
    if (floorLevel.value) {
        const std::optional<qint16> floor = locationFloor(*floorLevel.value);
        if (floor)
            Helpers::updateIfNotEqual(location, &QMLocation::floorLevel, &QMLocation::setFloorLevel, floor);
    }
    // Tested for presence instead of going through textValue(), which would turn an absent name
    // into a null text and clear the stored zone.
    if (timeZoneName.value && location.timeZoneName() != *timeZoneName.value)
        location.setTimeZoneName(*timeZoneName.value);

    // Read after the other writes, so the comparison below sees the region as it stands at this
    // point.
    const std::optional<CLCircularRegion> stored = locationRegion(location);
    if (!region.value) {
        if (stored)
            clearLocationRegion(location);
        return;
    }
    const CLCircularRegion incoming = region.value->circularRegion();
    // An equal region is not set again, which keeps an unchanged record from modifying the
    // location.
    if (!stored || !(*stored == incoming))
        location.setRegion(incoming);
}

// The coded fields belong to the backing data, so the helper is given `m_data` and not the record
// itself; encodeJSON() does the same.
void QMWebLocation::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, m_data);
}

void QMWebLocation::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, m_data);
}
