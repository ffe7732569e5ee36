#pragma once
// The stored "Device" record of this installation.

#include "qmcoreentities_export.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Finds the Device record of QMDevice::currentDeviceIdentifier(), inserting
// it when missing, and writes the host name (deviceName) and the machine
// model (deviceType) where they differ. Does not save. Null only when the
// record can be neither fetched nor inserted. Call on the context's queue.
QMCOREENTITIES_EXPORT QMDevice* updateNameForCurrentDeviceIfNeededIn(platform::ManagedObjectContext& context);
