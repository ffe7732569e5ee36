#pragma once
// The content of a "device" record: one of the account's devices, sealed
// with the account's content key. {"deviceName": text, "deviceType": text,
// "includeInActivityFeed": bool}, each lenient and left out when absent.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/Coding/Lenient.h"

class QMDevice;

struct QMCORESYNC_EXPORT QMWebVisitDevice {
    using SyncableType = QMDevice;

    Lenient<QString> deviceName;
    Lenient<QString> deviceType;
    Lenient<bool> includeInActivityFeed;

    // "device".
    static QString kind();
    static void setKind(const QString& kind);
    static bool requiresEncryption() { return true; }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "deviceName", &QMWebVisitDevice::deviceName },
            QMJSONField { "deviceType", &QMWebVisitDevice::deviceType },
            QMJSONField { "includeInActivityFeed", &QMWebVisitDevice::includeInActivityFeed });
    }

    // Name and type when the device has them; the feed flag always.
    static QMWebVisitDevice fromSyncable(QMDevice& device);
    // Writes what differs: an absent name or type clears the stored one, an
    // absent feed flag counts as false. Call on the device's queue.
    void update(QMDevice& device) const;

    bool operator==(const QMWebVisitDevice& other) const = default;
};
