// The sealed "namedRegion" content: its kind, made from the local region and applied back.
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"

#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/SyncRecords/QMSyncLog.h"

namespace {

// Built on the first call, so kind() can be used before this file's other statics would be ready;
// setKind() changes the same object that kind() reads.
QMTypeWideValue<QString>& namedRegionKindValue()
{
    static QMTypeWideValue<QString> value(QStringLiteral("namedRegion"));
    return value;
}

// Unordered comparison: a NaN on either side, or nothing stored, differs.
bool namedRegionCoordinateDiffers(const std::optional<double>& stored, double value)
{
    return !stored || !(*stored == value);
}

} // namespace

QString QMWebNamedRegion::kind()
{
    return namedRegionKindValue().get();
}

void QMWebNamedRegion::setKind(const QString& kind)
{
    namedRegionKindValue().set(kind);
}

QMWebNamedRegion QMWebNamedRegion::fromSyncable(QMNamedRegion& region)
{
    QMWebNamedRegion content;
    const QString stored = region.name();
    // A null name leaves the field absent, and update() then ignores such a record as a whole; an
    // empty, non-null name counts as present.
    if (!stored.isNull())
        content.name = stored;
    content.latitude = region.latitudeValue();
    content.longitude = region.longitudeValue();
    return content;
}

void QMWebNamedRegion::update(QMNamedRegion& region) const
{
    // All three are tested before the first write, so a record lacking only its longitude cannot
    // move a region halfway.
    if (!name || !latitude || !longitude) {
        QMSync2LogWarn("Received named region record without full data; ignoring it.");
        return;
    }
    const QString stored = region.name();
    // QString treats null and "" as equal, so without the null test a received empty name would
    // never replace an unset one.
    if (stored.isNull() || stored != *name)
        region.setName(*name);
    if (namedRegionCoordinateDiffers(region.latitude(), *latitude))
        region.setLatitudeValue(*latitude);
    if (namedRegionCoordinateDiffers(region.longitude(), *longitude))
        region.setLongitudeValue(*longitude);
}
