#pragma once
// The place of an entry or an audio moment as entry sync carries it: the
// coordinate is required, every other field lenient and left out when
// absent. Neither the location's user type nor its set-manually flag
// travels.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Records/QMWebRegion.h"

#include <optional>

class QMLocation;

class QMCORESYNC_EXPORT QMWebLocation {
public:
    static constexpr const char* jsonTypeName = "QMWebLocation";

    // Fields in the order they are written.
    struct BackingData {
        double latitude = 0;
        double longitude = 0;
        Lenient<QString> localityName;
        Lenient<QString> administrativeArea;
        Lenient<QString> country;
        Lenient<QString> placeName;
        Lenient<QMWebRegion> region;
        Lenient<QString> userLabel;
        Lenient<double> altitude;
        Lenient<double> heading;
        Lenient<double> speed;
        Lenient<QString> streetAddress;
        Lenient<qint64> floorLevel;
        Lenient<QString> timeZoneName;

        static constexpr auto jsonFields()
        {
            return std::make_tuple(QMJSONField { "latitude", &BackingData::latitude },
                QMJSONField { "longitude", &BackingData::longitude },
                QMJSONField { "localityName", &BackingData::localityName },
                QMJSONField { "administrativeArea", &BackingData::administrativeArea },
                QMJSONField { "country", &BackingData::country }, QMJSONField { "placeName", &BackingData::placeName },
                QMJSONField { "region", &BackingData::region }, QMJSONField { "userLabel", &BackingData::userLabel },
                QMJSONField { "altitude", &BackingData::altitude }, QMJSONField { "heading", &BackingData::heading },
                QMJSONField { "speed", &BackingData::speed },
                QMJSONField { "streetAddress", &BackingData::streetAddress },
                QMJSONField { "floorLevel", &BackingData::floorLevel },
                QMJSONField { "timeZoneName", &BackingData::timeZoneName });
        }
        // Doubles numerically (NaN equals nothing, 0 equals -0).
        bool operator==(const BackingData& other) const = default;
    };

    // For decoding only; records are made from values or locations.
    QMWebLocation() = default;
    explicit QMWebLocation(BackingData data)
        : m_data(std::move(data))
    {
    }

    // None without a location or when its coordinate is not valid (latitude
    // within ±90, longitude within ±180; a missing number reads 0).
    static std::optional<QMWebLocation> fromLocation(QMLocation* location);

    // A new detached location (in no context) filled from the record: the
    // region with radius 0 when it has none and the empty identifier.
    QMDetachedObject entryLocation() const;

    // Whether this record is what `location` would be sent as. A place
    // described unchanged must be kept as it is: entryLocation cannot
    // rebuild what the record does not carry (a region's identifier, the
    // user type, the set-manually flag), so it never equals a saved place.
    bool describes(QMLocation* location) const;

    const BackingData& backingData() const { return m_data; }
    BackingData& backingData() { return m_data; }
    const std::optional<QString>& userLabel() const { return m_data.userLabel.value; }
    void setUserLabel(std::optional<QString> label) { m_data.userLabel = std::move(label); }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebLocation& other) const = default;

private:
    BackingData m_data;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebLocation& location, size_t seed = 0);

// The place of a visit as record sync carries it: every field lenient.
struct QMCORESYNC_EXPORT QMCodableWebLocation {
    static constexpr const char* jsonTypeName = "QMCodableWebLocation";

    Lenient<QString> localityName;
    Lenient<QString> administrativeArea;
    Lenient<QString> country;
    Lenient<QString> placeName;
    Lenient<double> latitude;
    Lenient<double> longitude;
    Lenient<QMWebCircularRegion> region;
    Lenient<QString> userLabel;
    Lenient<double> altitude;
    Lenient<double> heading;
    Lenient<double> speed;
    Lenient<QString> streetAddress;
    // A double here, unlike QMWebLocation.
    Lenient<double> floorLevel;
    Lenient<QString> timeZoneName;

    // Altitude, heading and speed are always present (0 when the location
    // has none); the region, when there is one, with all four fields.
    static QMCodableWebLocation fromLocation(QMLocation& location);

    // Writes to `location` only what differs: texts are replaced or cleared,
    // numbers and the time-zone name written only when present, the region
    // cleared when absent. An unchanged location stays unchanged. Call on
    // the location's queue.
    void update(QMLocation& location) const;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "localityName", &QMCodableWebLocation::localityName },
            QMJSONField { "administrativeArea", &QMCodableWebLocation::administrativeArea },
            QMJSONField { "country", &QMCodableWebLocation::country },
            QMJSONField { "placeName", &QMCodableWebLocation::placeName },
            QMJSONField { "latitude", &QMCodableWebLocation::latitude },
            QMJSONField { "longitude", &QMCodableWebLocation::longitude },
            QMJSONField { "region", &QMCodableWebLocation::region },
            QMJSONField { "userLabel", &QMCodableWebLocation::userLabel },
            QMJSONField { "altitude", &QMCodableWebLocation::altitude },
            QMJSONField { "heading", &QMCodableWebLocation::heading },
            QMJSONField { "speed", &QMCodableWebLocation::speed },
            QMJSONField { "streetAddress", &QMCodableWebLocation::streetAddress },
            QMJSONField { "floorLevel", &QMCodableWebLocation::floorLevel },
            QMJSONField { "timeZoneName", &QMCodableWebLocation::timeZoneName });
    }
    bool operator==(const QMCodableWebLocation& other) const = default;
};
