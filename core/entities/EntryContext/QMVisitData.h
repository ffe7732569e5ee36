#pragma once
// One stay as a location source reports it: arrival, departure, where and
// how precisely. The visit processor stores these as visits; lists of them
// also come from JSON test documents.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QMCOREENTITIES_TESTING_EXPORT QMVisitData {
public:
    // No dates, timestamp now, coordinate and accuracy 0.
    QMVisitData();
    // The timestamp is the departure, else the arrival, else now.
    QMVisitData(std::optional<QDateTime> arrival, std::optional<QDateTime> departure,
        const QMLocationCoordinate2D& coordinate, double horizontalAccuracy);

    std::optional<QDateTime> arrivalDate;
    std::optional<QDateTime> departureDate;
    QDateTime timestamp;
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;

    // "arrivalDate" and "departureDate" only when present, then "timestamp",
    // "latitude", "longitude", "horizontalAccuracy"; dates as ISO-8601 text.
    nlohmann::json jsonObject() const;
    // None when a required key is missing or of the wrong type, or a date
    // does not read; a null or missing optional date reads as absent.
    static std::optional<QMVisitData> fromJSONObject(const nlohmann::json& object);

    // A JSON array of records in document order; any element that does not
    // decode, or a document that is no array, gives an empty list.
    static QList<QMVisitData> visitsFromTestJSONData(const QByteArray& data);
};
