#pragma once
// The two wire forms of a circular region around a place: QMWebRegion (a
// required centre object and an optional radius) inside the entry-sync
// location, QMWebCircularRegion (four flat lenient fields) inside the
// record-sync location of a visit.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QHashFunctions>

#include <optional>

class CLCircularRegion;

namespace qm_web_location_detail {
// Hash of a double in which 0 and -0 agree.
inline size_t hashDouble(double value, size_t seed)
{
    return qHash(value == 0 ? 0.0 : value, seed);
}
inline size_t hashDouble(const std::optional<double>& value, size_t seed)
{
    return value ? hashDouble(*value, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
}
} // namespace qm_web_location_detail

struct QMWebRegion {
    static constexpr const char* jsonTypeName = "QMWebRegion";

    struct Coordinate {
        static constexpr const char* jsonTypeName = "Coordinate";
        double latitude = 0;
        double longitude = 0;

        static constexpr auto jsonFields()
        {
            return std::make_tuple(
                QMJSONField { "latitude", &Coordinate::latitude }, QMJSONField { "longitude", &Coordinate::longitude });
        }
        bool operator==(const Coordinate& other) const = default;
    };

    Coordinate center;
    // Metres; a plain optional (null reads as absent, another type fails).
    std::optional<double> radius;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(
            QMJSONField { "center", &QMWebRegion::center }, QMJSONField { "radius", &QMWebRegion::radius });
    }
    bool operator==(const QMWebRegion& other) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebRegion::Coordinate& coordinate, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebRegion& region, size_t seed = 0);

struct QMCORESYNC_EXPORT QMWebCircularRegion {
    static constexpr const char* jsonTypeName = "QMWebCircularRegion";

    Lenient<double> latitude;
    Lenient<double> longitude;
    Lenient<double> radius;
    Lenient<QString> identifier;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "latitude", &QMWebCircularRegion::latitude },
            QMJSONField { "longitude", &QMWebCircularRegion::longitude },
            QMJSONField { "radius", &QMWebCircularRegion::radius },
            QMJSONField { "identifier", &QMWebCircularRegion::identifier });
    }
    bool operator==(const QMWebCircularRegion& other) const = default;

    // The local region: missing numbers are 0, a missing identifier "".
    CLCircularRegion circularRegion() const;
};
