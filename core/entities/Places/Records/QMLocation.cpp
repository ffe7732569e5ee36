// QMLocation: values, the setters with side effects, copies and creation

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

namespace {

// A saved place's area: a circle this wide around its coordinate.
constexpr double kSavedPlaceRegionRadius = 75.0;

} // namespace

QMLocationCoordinate2D QMLocation::coordinate()
{
    return { latitudeValue(), longitudeValue() };
}

void QMLocation::setTimeZone(const QTimeZone& zone)
{
    // An invalid zone is passed on as a null name. Going through setTimeZoneName() rather than the
    // generated setter lets a valid zone reach the place's entries too.
    setTimeZoneName(zone.isValid() ? QString::fromUtf8(zone.id()) : QString());
}

void QMLocation::setUserLabel(const QString& label)
{
    // Null and not just empty: savedPlace() tests isNull(), so a stored "" would turn an
    // unlabelled location into a saved place.
    const QString stored = label.isEmpty() ? QString() : label;
    // The base class setter stores the value; calling the plain name here would recurse into this
    // override.
    _QMLocation::setUserLabel(stored);
    // The circle is centred on the coordinate held at this moment, so latitude and longitude have
    // to be in place before the label. Without them the centre is (0, 0).
    const QMLocationCoordinate2D where = coordinate();
    setRegion(CLCircularRegion(
        where.latitude, where.longitude, kSavedPlaceRegionRadius, stored.isNull() ? QStringLiteral("") : stored));
    setHeading(std::nullopt);
    setSpeed(std::nullopt);
}

void QMLocation::setLocationUserType(std::optional<QMLocationUserType> type)
{
    // No type and a type without a string both end up as an empty optional, which the next line
    // stores as a null string.
    const std::optional<QString> string = type ? QMLocationUserTypeStringValue(*type) : std::nullopt;
    setUserType(string.value_or(QString()));
}

QMDetachedObject QMLocation::copy()
{
    // Aliasing an empty handle yields a pointer to this object with no ownership: dropping it
    // deletes nothing, and holding it does not keep the place alive. Callers that change such a
    // "copy" change the shared place itself.
    if (savedPlace())
        return QMDetachedObject(QMDetachedObject(), this);
    return detachedCopy(*this);
}

QMLocationFix QMLocation::CLLocationObject()
{
    QMLocationFix fix;
    fix.coordinate = coordinate();
    // Without an altitude the fix keeps its default altitude and accuracy. The accuracy of 0
    // written here is not above 0, so locationForCLLocation() would not take the altitude back
    // from this fix.
    if (const std::optional<double> height = altitude()) {
        fix.altitude = *height;
        fix.verticalAccuracy = 0;
    }
    return fix;
}

std::optional<QTimeZone> QMLocation::placeTimeZone()
{
    const QString name = timeZoneName();
    if (name.isEmpty())
        return std::nullopt;
    // An unknown name gives an invalid QTimeZone, not an error, so validity is checked before the
    // zone is handed out.
    const QTimeZone zone(name.toUtf8());
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

QMLocation* QMLocation::locationFromEntryFileLocation(
    const std::optional<QMEntryFileLocation>& legacy, platform::ManagedObjectContext& context)
{
    if (!legacy)
        return nullptr;
    QMLocation* location = insertInManagedObjectContext(&context);
    if (!location)
        return nullptr;
    // Only these fields: the legacy time zone and venue are not taken.
    location->setPlaceName(legacy->placeName);
    location->setLocalityName(legacy->localityName);
    location->setAdministrativeArea(legacy->administrativeArea);
    location->setCountry(legacy->country);
    location->setLatitude(legacy->latitude);
    location->setLongitude(legacy->longitude);
    // No user label is set in this method, so setUserLabel() does not replace the legacy region
    // with its 75 m circle. Without a legacy region none is written.
    if (legacy->region)
        location->setRegion(*legacy->region);
    return location;
}

QMLocation* QMLocation::locationFromEntryFileLocation(
    const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context)
{
    // Values that give no legacy location come out as null, through the first check of the other
    // overload.
    return locationFromEntryFileLocation(QMEntryFileLocation::fromPropertyList(values), context);
}

QMLocation* QMLocation::insertUsingJSONDictionary(
    const QVariantMap& dictionary, platform::ManagedObjectContext* context)
{
    // The exact type is tested below because QVariant::toString() also converts numbers: a label
    // sent as the number 12 must not find the place called "12". A missing key gives an invalid
    // variant and fails the same test.
    const QVariant label = dictionary.value(QMLocationAttributes::userLabel());
    // A saved place is shared by its label: never a second one.
    if (context && label.metaType() == QMetaType::fromType<QString>() && !label.toString().isEmpty()) {
        // An existing place is returned as it stands; the dictionary's other values are not
        // applied to it.
        if (QMLocation* place = placeWithName(label.toString(), *context))
            return place;
    }
    return QMManagedObject::insertUsingJSONDictionary<QMLocation>(dictionary, context);
}

platform::FetchRequest QMLocation::fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicate;
    return request;
}
