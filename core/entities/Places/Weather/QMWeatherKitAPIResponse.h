#pragma once
// The weather service's reply (data sets "currentWeather" and
// "forecastDaily") read into this system's weather: condition and
// moon-phase codes, humidity as a percentage, visibility in kilometres.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/Weather/QMWeatherCodes.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

struct QMWeatherKitAPICondition {
    QMWeatherCode code;
    // English; shown through the core string table.
    QString description;
};

class QMCOREENTITIES_TESTING_EXPORT QMWeatherKitAPIResponse {
public:
    QMWeatherKitAPIResponse() = delete;

    // The row of the service's condition code (exact match); "clear" /
    // "Clear" for any other text, the empty one included.
    static QMWeatherKitAPICondition conditionForCode(const QString& conditionCode);
    // The moon-phase code of the service's phase name; "full" for any other.
    static QString moonPhaseCodeForPhaseName(const QString& phaseName);

    // A new detached weather; null (logged) without a "currentWeather"
    // object. Missing numbers read 0, visibility 1 m.
    static QMDetachedObject weatherFromResponse(const nlohmann::json& reply);
};
