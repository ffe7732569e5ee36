// The archived time zone, circular region and web revision values, with their fixed class names and
// keys.
#include "core/model/Transformers/QMArchivedValues.h"

#include "core/model/Transformers/QMJSONStringValueTransformer.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Writes time zones, circular regions and web revisions as keyed-archive fields and reads them
// back. The unarchiver constructors read the same keys that encode writes, so these strings are
// part of the stored format, and changing one loses the field in existing archives. Zone names and
// region ranges are checked later, by timeZone() and isValid(), while a web revision is parsed
// during decoding and can fail it.
const QString kTimeZoneName = QStringLiteral("NS.name");
const QString kLatitude = QStringLiteral("latitude");
const QString kLongitude = QStringLiteral("longitude");
const QString kRadius = QStringLiteral("radius");
const QString kIdentifier = QStringLiteral("identifier");
const QString kBackingData = QStringLiteral("backingData");

// "Etc/UTC", "America/Port-au-Prince", "Etc/GMT+5": no dots, no leading slash.
const QRegularExpression& zoneNameShape()
{
    // One segment starting with a letter, then at most two more: "America/Argentina/Buenos_Aires"
    // uses all three, and "../x" fails at its first character.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+){0,2}$"));
    return shape;
}

} // namespace

// The name is kept as decoded, even when empty or unknown; timeZone() judges it on use.
QMArchivedTimeZone::QMArchivedTimeZone(platform::KeyedUnarchiver& unarchiver)
    : m_identifier(unarchiver.decodeString(kTimeZoneName))
{
}

QTimeZone QMArchivedTimeZone::timeZone() const
{
    const QByteArray id = m_identifier.toUtf8();
    if (id.isEmpty())
        return QTimeZone();
    // A listed identifier is accepted at once; the shape test below is just for names the system
    // does not list.
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    // Not every zone the system uses is listed ("Etc/UTC" may not be), so a
    // stored name of plain zone-name shape is tried too. Only that shape:
    // the name becomes a path below the zone database.
    if (!zoneNameShape().match(m_identifier).hasMatch())
        return QTimeZone();
    const QTimeZone zone(id);
    return zone.isValid() ? zone : QTimeZone();
}

void QMArchivedTimeZone::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(kTimeZoneName, m_identifier);
}

CLCircularRegion::CLCircularRegion(platform::KeyedUnarchiver& unarchiver)
    : m_latitude(unarchiver.decodeDouble(kLatitude))
    , m_longitude(unarchiver.decodeDouble(kLongitude))
    , m_radius(unarchiver.decodeDouble(kRadius))
    , m_identifier(unarchiver.decodeString(kIdentifier))
{
}

// The finite tests are needed for the radius above all, since infinity would pass m_radius >= 0.
bool CLCircularRegion::isValid() const
{
    return std::isfinite(m_latitude) && std::isfinite(m_longitude) && std::isfinite(m_radius)
        && std::fabs(m_latitude) <= 90 && std::fabs(m_longitude) <= 180 && m_radius >= 0;
}

// Compares the doubles exactly, with no tolerance; a region holding NaN is not even equal to
// itself.
bool CLCircularRegion::operator==(const CLCircularRegion& other) const
{
    return m_latitude == other.m_latitude && m_longitude == other.m_longitude && m_radius == other.m_radius
        && m_identifier == other.m_identifier;
}

void CLCircularRegion::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(kLatitude, m_latitude);
    archiver.encode(kLongitude, m_longitude);
    archiver.encode(kRadius, m_radius);
    archiver.encode(kIdentifier, m_identifier);
}

QMArchivedWebRevision::QMArchivedWebRevision(platform::KeyedUnarchiver& unarchiver)
{
    const QByteArray data = unarchiver.decodeData(kBackingData);
    QMResult<QVariant> object = QMJSONStringValueTransformer::JSONObjectWithData(data);
    // Valid JSON is not enough: an array such as [1] parses but is no map, and is refused too.
    if (!object || object->metaType() != QMetaType::fromType<QVariantMap>()) {
        unarchiver.failWithError(QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
            QStringLiteral("The revision's backing data is not a JSON object")));
        // A constructor cannot return an error, so the unarchiver carries it and the dictionary
        // stays empty.
        return;
    }
    m_jsonDictionary = object->toMap();
}

void QMArchivedWebRevision::encode(platform::KeyedArchiver& archiver) const
{
    QMResult<QByteArray> data = QMJSONStringValueTransformer::dataWithJSONObject(m_jsonDictionary);
    // When the dictionary cannot be written as JSON, the archiver takes the error and no backing
    // data is encoded.
    if (!data) {
        archiver.failWithError(data.error());
        return;
    }
    archiver.encode(kBackingData, *data);
}
