#pragma once
// The stored "Device" records of the account's devices, this installation
// among them (its identifier: BuildAndDevice/QMDeviceIdentifier.h).

#include "qmcoreentities_export.h"
#include "_QMDevice.h"

#include "core/foundation/BuildAndDevice/QMDeviceIdentifier.h"

#include <QString>

class QMCOREENTITIES_EXPORT QMDevice : public _QMDevice {
public:
    static QString currentDeviceIdentifier() { return QMCurrentDeviceIdentifier(); }

protected:
    // Saves of the user's changes stamp this date, which the record sync
    // compares with the server's.
    const QString& editDateKeyPath() const override
    {
        static const QString key = QStringLiteral("userModifiedDate");
        return key;
    }
};
