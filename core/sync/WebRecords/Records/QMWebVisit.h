#pragma once
// The content of a "visit" record, sealed with the account's content key:
// one stay of the user at a place. Every field is lenient and left out when
// absent: "timestamp", "longitude", "latitude", "horizontalAccuracy",
// "departureDate", "arrivalDate", "deviceIdentifier" (the recording
// device) and "location". Dates travel in the record-sync text form. The
// top-level latitude and longitude belong to the wire form only: a visit's
// position travels in "location".

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/Coding/Lenient.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"

#include <QDateTime>

class QMVisit;

struct QMCORESYNC_EXPORT QMWebVisit {
    using SyncableType = QMVisit;

    Lenient<QDateTime> timestamp;
    Lenient<double> longitude;
    Lenient<double> latitude;
    Lenient<double> horizontalAccuracy;
    Lenient<QDateTime> departureDate;
    Lenient<QDateTime> arrivalDate;
    Lenient<QString> deviceIdentifier;
    Lenient<QMCodableWebLocation> location;

    // "visit".
    static QString kind();
    static void setKind(const QString& kind);
    static bool requiresEncryption() { return true; }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "timestamp", &QMWebVisit::timestamp },
            QMJSONField { "longitude", &QMWebVisit::longitude }, QMJSONField { "latitude", &QMWebVisit::latitude },
            QMJSONField { "horizontalAccuracy", &QMWebVisit::horizontalAccuracy },
            QMJSONField { "departureDate", &QMWebVisit::departureDate },
            QMJSONField { "arrivalDate", &QMWebVisit::arrivalDate },
            QMJSONField { "deviceIdentifier", &QMWebVisit::deviceIdentifier },
            QMJSONField { "location", &QMWebVisit::location });
    }

    // The visit's dates, accuracy (always), device and location.
    static QMWebVisit fromSyncable(QMVisit& visit);
    // Writes what differs: an absent date or device clears the stored one;
    // an absent accuracy or location keeps it. A location that differs
    // links the saved place carrying its user label when there is one;
    // otherwise it is applied to a copy of the visit's location (a saved
    // place is updated itself), or to a new location, which the visit then
    // takes. Call on the visit's queue.
    void update(QMVisit& visit) const;

    bool operator==(const QMWebVisit& other) const = default;

private:
    void updateLocation(QMVisit& visit) const;
};
