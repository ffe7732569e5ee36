// The stored "NamedRegion": its notification and key paths, the "namedRegion" record kind, default
// radius, insertion and centre.
#include "core/entities/Places/Records/QMNamedRegion.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QUuid>

#include <atomic>

namespace {

// Holds the values of a stored named region and the steps around its insertion and save. One
// process-wide radius applies to all regions, so changing it alters what contains() answers for
// those already stored. A save empties the lookup cache, refreshes the lookup context and then
// posts the notification, in that order, so that an observer's lookup does not start from the old
// list.
std::atomic<double>& namedRegionRadiusStorage()
{
    static std::atomic<double> radius { 40.0 };
    return radius;
}

} // namespace

const QString& QMNamedRegion::namedRegionUpdatedNotification()
{
    static const QString name = QStringLiteral("QMNamedRegionUpdated");
    return name;
}

const QString& QMNamedRegion::userEditDateKeyPath()
{
    static const QString key = QStringLiteral("userEditDate");
    return key;
}

const QString& QMNamedRegion::remoteRecordKeyPath()
{
    static const QString key = QStringLiteral("remoteRecord");
    return key;
}

const QString& QMNamedRegion::recordKind()
{
    static const QString kind = QStringLiteral("namedRegion");
    return kind;
}

double QMNamedRegion::defaultRadius()
{
    // Relaxed order is enough because the number stands alone; no other data is published through
    // it.
    return namedRegionRadiusStorage().load(std::memory_order_relaxed);
}

void QMNamedRegion::setDefaultRadius(double metres)
{
    namedRegionRadiusStorage().store(metres, std::memory_order_relaxed);
}

QMNamedRegion* QMNamedRegion::insert(
    platform::ManagedObjectContext& context, const QString& name, const QMLocationCoordinate2D& coordinate)
{
    QMNamedRegion* region = insertInManagedObjectContext(&context);
    if (!region)
        return nullptr;
    region->setName(name);
    region->setLatitudeValue(coordinate.latitude);
    region->setLongitudeValue(coordinate.longitude);
    return region;
}

QMLocationCoordinate2D QMNamedRegion::center()
{
    return { latitudeValue(), longitudeValue() };
}

double QMNamedRegion::distanceFromCenter(const QMLocationCoordinate2D& coordinate)
{
    return QMLocationCoordinateDistance(center(), coordinate);
}

bool QMNamedRegion::contains(const QMLocationCoordinate2D& coordinate)
{
    return distanceFromCenter(coordinate) < defaultRadius();
}

// A null location lies in no region.
bool QMNamedRegion::contains(QMLocation* location)
{
    return location && contains(location->coordinate());
}

void QMNamedRegion::awakeFromInsert()
{
    _QMNamedRegion::awakeFromInsert();
    // Qt writes UUIDs in lower case; the stored form is upper case with hyphens and without
    // braces.
    setPrimitiveUuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    setPrimitiveUserEditDate(QMClock::currentDateUtc());
}

void QMNamedRegion::didSave()
{
    _QMNamedRegion::didSave();
    resetRegionLookupCache();
    // Refreshes only a context that already exists for the current stack; a save does not create
    // one. The refresh runs on that context's own queue, whichever thread saved.
    if (platform::ManagedObjectContext* lookup = existingRegionLookupContext())
        lookup->performAndWait([lookup] { lookup->refreshAllObjects(); });
    platform::NotificationCenter::defaultCenter().post(namedRegionUpdatedNotification(), this);
}
