#pragma once
// Conversions of the weather displays and the legacy formats: temperatures
// and wind directions. A missing number reads as 0.

#include "qmcoreentities_export.h"
#include <QString>

#include <optional>

struct QMCOREENTITIES_EXPORT QMUnitConversionUtils {
    // (F − 32) × 5/9.
    static double celsiusFromFahrenheit(const std::optional<double>& fahrenheit);
    // C × 1.8 + 32.
    static double fahrenheitFromCelsius(const std::optional<double>& celsius);
    // The compass name of a bearing in whole degrees: "N" below 23 (negative
    // bearings included) and from 338, then "NE", "E", "SE", "S", "SW", "W"
    // and "NW" for each 45 degrees from 23 to 337.
    static QString windDirectionFromWindBearing(const std::optional<double>& bearing);
    // The bearing of an exact compass name ("N" 0, "NE" 45, ... "NW" 315);
    // 0 for any other text.
    static qint32 windBearingFromWindDirection(const QString& direction);
};
