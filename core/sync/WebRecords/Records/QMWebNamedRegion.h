#pragma once
// The content of a "namedRegion" record, sealed with the account's content
// key: {"name": text, "latitude": number, "longitude": number}, each lenient
// and left out when absent. No radius travels: every region uses the
// type-wide radius of QMNamedRegion.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/Coding/Lenient.h"

class QMNamedRegion;

struct QMCORESYNC_EXPORT QMWebNamedRegion {
    using SyncableType = QMNamedRegion;

    Lenient<QString> name;
    Lenient<double> latitude;
    Lenient<double> longitude;

    // "namedRegion".
    static QString kind();
    static void setKind(const QString& kind);
    static bool requiresEncryption() { return true; }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "name", &QMWebNamedRegion::name },
            QMJSONField { "latitude", &QMWebNamedRegion::latitude },
            QMJSONField { "longitude", &QMWebNamedRegion::longitude });
    }

    // The region's name (when it has one) and centre.
    static QMWebNamedRegion fromSyncable(QMNamedRegion& region);
    // With name, latitude and longitude all present: writes each that
    // differs (NaN always differs). Otherwise changes nothing and writes the
    // sync warning "Received named region record without full data;
    // ignoring it.". Call on the region's queue.
    void update(QMNamedRegion& region) const;

    bool operator==(const QMWebNamedRegion& other) const = default;
};
