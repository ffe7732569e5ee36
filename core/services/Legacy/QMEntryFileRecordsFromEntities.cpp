// The legacy records of the store's own weather and music, for entries
// written back into a legacy package.

#include "core/entities/EntryContext/QMMusic.h"
#include "core/services/Legacy/QMEntryFileRecords.h"
#include "core/services/Legacy/QMEntryFileWeather.h"
#include "core/entities/Places/Weather/QMUnitConversionUtils.h"
#include "core/entities/Places/Weather/QMWeather.h"

namespace {

// A missing value becomes an invalid QVariant, which the record treats as not set. A present one
// is widened from float to double, so every number taken from the store has one type.
QVariant storedNumber(const std::optional<float>& value)
{
    return value ? QVariant(double(*value)) : QVariant();
}

// QString::number keeps up to six significant digits and drops trailing zeros, so 21.50 gives
// "21.5". Without a value the string is null.
QString storedNumberText(const std::optional<double>& value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

QMEntryFileWeather QMEntryFileWeather::fromWeather(QMWeather& weather)
{
    QMEntryFileWeather record;
    const std::optional<float> celsius = weather.temperatureCelsius();
    record.temperatureCelsius = storedNumberText(celsius ? std::optional<double>(*celsius) : std::nullopt);
    if (celsius)
        record.temperatureFahrenheit = storedNumberText(QMUnitConversionUtils::fahrenheitFromCelsius(double(*celsius)));
    record.conditionsDescription = weather.conditionsDescription();
    // The record keeps no code, only the icon name made from it. A code missing from the table
    // ends up as "na.png", which code() later reads back as "undefined".
    record.setCode(weather.weatherCode());
    record.relativeHumidity = storedNumber(weather.relativeHumidity());
    record.pressureMB = storedNumber(weather.pressureMB());
    record.windSpeedKPH = storedNumber(weather.windSpeedKPH());
    record.windBearing = storedNumber(weather.windBearing());
    record.windChillCelsius = storedNumber(weather.windChillCelsius());
    record.visibilityKM = storedNumber(weather.visibilityKM());
    record.setSunriseDate(weather.sunriseDate());
    record.setSunsetDate(weather.sunsetDate());
    record.service = weather.weatherServiceName();
    return record;
}

// The year is a number in the store but text in the record, so 1999 becomes "1999". A missing year
// gives a null string, not "0".
QMEntryFileMusic QMEntryFileMusic::fromMusic(QMMusic& music)
{
    const std::optional<qint16> year = music.albumYear();
    return { music.artist(), music.album(), year ? QString::number(*year) : QString(), music.track() };
}
