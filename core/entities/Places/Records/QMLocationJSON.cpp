// QMLocation's JSON form. Keys and shapes are those of stored exports and
// synced records.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/model/ManagedObjects/QMJSONProp.h"

namespace {

// Export and import share these keys, so changing one makes regions in existing exports
// unreadable: the old key would count as missing.
const QString kLocationRegionCenterKey = QStringLiteral("center");
const QString kLocationRegionRadiusKey = QStringLiteral("radius");
const QString kLocationRegionIdentifierKey = QStringLiteral("identifier");

// Builds the property for the region, whose value is a nested map and not a plain string or
// number. The two blocks mirror each other and capture nothing; they work on the object they are
// given.
std::shared_ptr<QMJSONPropBlock> locationRegionProp()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMLocationAttributes::region());
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        const QVariant stored = object->valueForKey(QMLocationAttributes::region());
        // An unset region, or a stored value that is no circular region, exports as none.
        if (!stored.isValid() || !stored.canConvert<CLCircularRegion>())
            return std::nullopt;
        // A 75 m circle named "Home" at (48.85, 2.35) becomes {"center": {"latitude": 48.85,
        // "longitude": 2.35}, "radius": 75, "identifier": "Home"}.
        const CLCircularRegion region = stored.value<CLCircularRegion>();
        QVariantMap json {
            { kLocationRegionCenterKey,
                QVariantMap { { QMLocationAttributes::latitude(), region.latitude() },
                    { QMLocationAttributes::longitude(), region.longitude() } } },
            { kLocationRegionRadiusKey, region.radius() },
        };
        // Leaving out an empty identifier loses nothing, because the import reads a missing one as
        // empty again.
        if (!region.identifier().isEmpty())
            json.insert(kLocationRegionIdentifierKey, region.identifier());
        return json;
    };
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        // The block is handed a general managed object; anything but a location is left untouched.
        auto* location = dynamic_cast<QMLocation*>(object);
        if (!location)
            return;
        // Missing numbers read as 0 and a missing identifier as "".
        const QVariantMap json = value.toMap();
        // toMap() gives an empty map for a value of another kind, so the centre then reads as (0,
        // 0).
        const QVariantMap center = json.value(kLocationRegionCenterKey).toMap();
        // Replaces the whole region; nothing of the previously stored one is merged in.
        location->setRegion(CLCircularRegion(center.value(QMLocationAttributes::latitude()).toDouble(),
            center.value(QMLocationAttributes::longitude()).toDouble(), json.value(kLocationRegionRadiusKey).toDouble(),
            json.value(kLocationRegionIdentifierKey).toString()));
    };
    return prop;
}

} // namespace

QMJSONProps QMLocation::jsonProps() const
{
    // Strings and numbers use the shared property classes, and only the region needs its own
    // blocks. Attributes not listed here, such as altitude, speed, heading and userType, get no
    // entry, so a new attribute must be added here to be included.
    return {
        { QMLocationAttributes::administrativeArea(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::country(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::localityName(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::placeName(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::timeZoneName(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::userLabel(), QMJSONPropClass<QMJSONPropStr>() },
        { QMLocationAttributes::latitude(), QMJSONPropClass<QMJSONPropNum>() },
        { QMLocationAttributes::longitude(), QMJSONPropClass<QMJSONPropNum>() },
        { QMLocationAttributes::region(), locationRegionProp() },
    };
}
