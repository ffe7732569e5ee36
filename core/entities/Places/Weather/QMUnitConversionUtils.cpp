// Converting temperatures between Celsius and Fahrenheit and wind bearings to and from directions.
#include "core/entities/Places/Weather/QMUnitConversionUtils.h"

#include <QStringList>

#include <cmath>

namespace {

// Clockwise from north, 45 degrees apart.
const QStringList& compassPoints()
{
    static const QStringList points { QStringLiteral("N"), QStringLiteral("NE"), QStringLiteral("E"),
        QStringLiteral("SE"), QStringLiteral("S"), QStringLiteral("SW"), QStringLiteral("W"), QStringLiteral("NW") };
    return points;
}

} // namespace

double QMUnitConversionUtils::celsiusFromFahrenheit(const std::optional<double>& fahrenheit)
{
    return (fahrenheit.value_or(0) - 32) * 0.5555555555555556;
}

double QMUnitConversionUtils::fahrenheitFromCelsius(const std::optional<double>& celsius)
{
    return celsius.value_or(0) * 1.8 + 32;
}

QString QMUnitConversionUtils::windDirectionFromWindBearing(const std::optional<double>& bearing)
{
    // Read as a whole number of degrees, as the stored bearings are.
    const double degrees = std::trunc(bearing.value_or(0));
    if (!(degrees >= 23 && degrees < 338))
        return compassPoints().first();
    // 23–67 NE, 68–112 E, ... 293–337 NW.
    return compassPoints().at(int(degrees - 23) / 45 + 1);
}

qint32 QMUnitConversionUtils::windBearingFromWindDirection(const QString& direction)
{
    const qsizetype index = compassPoints().indexOf(direction);
    return index < 0 ? 0 : qint32(index * 45);
}
