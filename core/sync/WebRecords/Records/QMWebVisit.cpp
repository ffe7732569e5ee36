// The sealed "visit" content: its kind, made from the local visit and applied back with its
// location.
#include "core/sync/WebRecords/Records/QMWebVisit.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Places/Records/QMLocation.h"

namespace {

QMTypeWideValue<QString>& visitKindValue()
{
    static QMTypeWideValue<QString> value(QStringLiteral("visit"));
    return value;
}

const QString& visitLocationKey()
{
    static const QString key = QStringLiteral("location");
    return key;
}

// An invalid date is the local form of a missing one; update() makes the reverse step by passing
// QDateTime() for an absent field.
Lenient<QDateTime> visitPresentDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date;
}

} // namespace

QString QMWebVisit::kind()
{
    return visitKindValue().get();
}

void QMWebVisit::setKind(const QString& kind)
{
    visitKindValue().set(kind);
}

// The top-level latitude and longitude stay unset here, and update() does not read them either.
QMWebVisit QMWebVisit::fromSyncable(QMVisit& visit)
{
    QMWebVisit content;
    content.timestamp = visitPresentDate(visit.timestamp());
    content.departureDate = visitPresentDate(visit.departureDate());
    content.arrivalDate = visitPresentDate(visit.arrivalDate());
    content.horizontalAccuracy = visit.horizontalAccuracyValue();
    const QString device = visit.deviceIdentifier();
    if (!device.isNull())
        content.deviceIdentifier = device;
    if (QMLocation* place = visit.location())
        content.location = QMCodableWebLocation::fromLocation(*place);
    return content;
}

// A record holding only a timestamp sets that, clears both other dates and the device, and leaves
// accuracy and location as they are.
void QMWebVisit::update(QMVisit& visit) const
{
    using Helpers = QMManagedObjectHelpers;
    Helpers::updateIfNotEqual(
        visit, &QMVisit::timestamp, &QMVisit::setTimestamp, timestamp.value.value_or(QDateTime()));
    // Unordered: a NaN on either side, or nothing stored, differs.
    if (horizontalAccuracy) {
        const std::optional<double> stored = visit.horizontalAccuracy();
        if (!stored || !(*stored == *horizontalAccuracy.value))
            visit.setHorizontalAccuracyValue(*horizontalAccuracy.value);
    }
    Helpers::updateIfNotEqual(
        visit, &QMVisit::departureDate, &QMVisit::setDepartureDate, departureDate.value.value_or(QDateTime()));
    Helpers::updateIfNotEqual(
        visit, &QMVisit::arrivalDate, &QMVisit::setArrivalDate, arrivalDate.value.value_or(QDateTime()));
    Helpers::updateIfNotEqual(
        visit, &QMVisit::deviceIdentifier, &QMVisit::setDeviceIdentifier, deviceIdentifier.value.value_or(QString()));
    updateLocation(visit);
}

void QMWebVisit::updateLocation(QMVisit& visit) const
{
    // Without a context no place can be looked up or inserted, so the location stays unchanged,
    // though the fields update() wrote earlier keep their new values.
    platform::ManagedObjectContext* context = visit.managedObjectContext();
    if (!location || !context)
        return;
    const QMCodableWebLocation& received = *location.value;
    QMLocation* current = visit.location();
    // The stored location is first turned into its wire form, so only differences in what the
    // record can carry lead to a change.
    if (current && QMCodableWebLocation::fromLocation(*current) == received)
        return;
    // When a place with this label exists, the visit is only linked to it: the other received
    // fields, such as differing coordinates, are not written to that place. A label without a
    // match falls through to the copy below.
    if (received.userLabel) {
        if (QMLocation* place = QMLocation::placeWithName(*received.userLabel.value, *context)) {
            visit.setPossiblyDetachedValue(place, visitLocationKey());
            return;
        }
    }
    // A saved place copies as itself; any other location as a detached
    // copy, so the old location object stays as it was.
    QMDetachedObject target;
    if (current) {
        target = current->mutableCopy();
    } else {
        QMLocation* inserted = QMMutableLocation::insertInManagedObjectContext(context);
        // The release function does nothing because the new object was inserted into the context,
        // and dropping target must not destroy it.
        target = QMDetachedObject(inserted, [](platform::ManagedObject*) {});
    }
    // The cast gives null for an empty target or an object of another class; the visit then keeps
    // its current location.
    auto* targetLocation = dynamic_cast<QMLocation*>(target.get());
    if (!targetLocation)
        return;
    // Filled before it is linked, so the visit never points to a location still lacking the
    // received values. target must outlive both calls, as targetLocation is only a plain pointer
    // into it.
    received.update(*targetLocation);
    visit.setPossiblyDetachedValue(targetLocation, visitLocationKey());
}
