// Finding or inserting this installation's stored "Device" record and keeping its name up to date.
#include "core/entities/Users/QMCurrentDeviceRecord.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "platform/objectstore/predicate/Expression.h"

// Works in two steps: get a record, found or new, then compare its name and model. A new record
// passes through the same comparisons, so it needs no separate filling in.
QMDevice* updateNameForCurrentDeviceIfNeededIn(platform::ManagedObjectContext& context)
{
    const QString identifier = QMDevice::currentDeviceIdentifier();
    platform::FetchRequest request = QMDevice::fetchRequest();
    request.predicate
        = platform::Expression::keyPath(QMDeviceAttributes::uuid()).equalTo(platform::Expression::constant(identifier));
    // One match is enough; with several records for the identifier, no order is set for which one
    // is taken.
    request.fetchLimit = 1;
    QMDevice* device = nullptr;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        QMLogError("Unable to fetch the current device: %@", fetched.error().description());
    else if (!fetched->objects.isEmpty())
        device = dynamic_cast<QMDevice*>(fetched->objects.first());
    // Reached after an empty result and also after a failed fetch, which is logged but does not
    // stop the insertion.
    if (!device) {
        device = QMDevice::insertInManagedObjectContext(&context);
        if (!device)
            return nullptr;
        // Without the identifier the next call would not find this record and would insert
        // another.
        device->setUuid(identifier);
    }
    const QString name = QMHostName();
    const QString model = QMDeviceModel();
    // Each setter runs only on a difference, so a record that is already current is not written
    // to.
    if (device->deviceName() != name)
        device->setDeviceName(name);
    if (device->deviceType() != model)
        device->setDeviceType(model);
    return device;
}
