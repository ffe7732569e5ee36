#pragma once
// The weather vocabulary: condition codes, weather sources and moon phase
// codes, as stored in "Weather" records and synced with the server.

#include <QString>

// A condition code: one of the 42 values below.
using QMWeatherCode = QString;

inline const QMWeatherCode QMWeatherCodeClear = QStringLiteral("clear");
inline const QMWeatherCode QMWeatherCodeClearNight = QStringLiteral("clear-night");
inline const QMWeatherCode QMWeatherCodeCloudy = QStringLiteral("cloudy");
inline const QMWeatherCode QMWeatherCodeCloudyNight = QStringLiteral("cloudy-night");
inline const QMWeatherCode QMWeatherCodeDust = QStringLiteral("dust");
// The drizzle and fair constants hold each other's word. Stored entries and
// the server's records hold these values, and every source mapping and
// symbol table names the constant: keep them as they are.
inline const QMWeatherCode QMWeatherCodeDrizzle = QStringLiteral("fair");
inline const QMWeatherCode QMWeatherCodeFair = QStringLiteral("drizzle");
inline const QMWeatherCode QMWeatherCodeFlurries = QStringLiteral("flurries");
inline const QMWeatherCode QMWeatherCodeFog = QStringLiteral("fog");
inline const QMWeatherCode QMWeatherCodeFogNight = QStringLiteral("fog-night");
inline const QMWeatherCode QMWeatherCodeFreezingRain = QStringLiteral("freezing-rain");
inline const QMWeatherCode QMWeatherCodeFrigid = QStringLiteral("frigid");
inline const QMWeatherCode QMWeatherCodeHail = QStringLiteral("hail");
inline const QMWeatherCode QMWeatherCodeHazy = QStringLiteral("hazy");
inline const QMWeatherCode QMWeatherCodeHazyNight = QStringLiteral("hazy-night");
inline const QMWeatherCode QMWeatherCodeHeavyRain = QStringLiteral("heavy-rain");
inline const QMWeatherCode QMWeatherCodeHurricane = QStringLiteral("hurricane");
inline const QMWeatherCode QMWeatherCodeLightning = QStringLiteral("lightning");
inline const QMWeatherCode QMWeatherCodeMostlyCloudy = QStringLiteral("mostly-cloudy");
inline const QMWeatherCode QMWeatherCodeMostlyCloudyNight = QStringLiteral("mostly-cloudy-night");
inline const QMWeatherCode QMWeatherCodePartlyCloudy = QStringLiteral("partly-cloudy");
inline const QMWeatherCode QMWeatherCodeRain = QStringLiteral("rain");
inline const QMWeatherCode QMWeatherCodeRainSnow = QStringLiteral("rain-snow");
inline const QMWeatherCode QMWeatherCodeRainSnowNight = QStringLiteral("rain-snow-night");
inline const QMWeatherCode QMWeatherCodeRainNight = QStringLiteral("rain-night");
inline const QMWeatherCode QMWeatherCodeRainWind = QStringLiteral("rain-wind");
inline const QMWeatherCode QMWeatherCodeShowers = QStringLiteral("showers");
inline const QMWeatherCode QMWeatherCodeSleet = QStringLiteral("sleet");
inline const QMWeatherCode QMWeatherCodeSleetNight = QStringLiteral("sleet-night");
inline const QMWeatherCode QMWeatherCodeSleetSnow = QStringLiteral("sleet-snow");
inline const QMWeatherCode QMWeatherCodeSmoke = QStringLiteral("smoke");
inline const QMWeatherCode QMWeatherCodeSnow = QStringLiteral("snow");
inline const QMWeatherCode QMWeatherCodeSnowNight = QStringLiteral("snow-night");
inline const QMWeatherCode QMWeatherCodeSnowShowers = QStringLiteral("snow-showers");
inline const QMWeatherCode QMWeatherCodeSnowWind = QStringLiteral("snow-wind");
inline const QMWeatherCode QMWeatherCodeSunny = QStringLiteral("sunny");
inline const QMWeatherCode QMWeatherCodeTornado = QStringLiteral("tornado");
inline const QMWeatherCode QMWeatherCodeThunderstorm = QStringLiteral("thunderstorm");
inline const QMWeatherCode QMWeatherCodeThunderstormNight = QStringLiteral("thunderstorm-night");
inline const QMWeatherCode QMWeatherCodeTropicalStorm = QStringLiteral("tropical-storm");
inline const QMWeatherCode QMWeatherCodeWind = QStringLiteral("wind");
inline const QMWeatherCode QMWeatherCodeUndefined = QStringLiteral("undefined");

// The source of a weather record.
using QMWeatherService = QString;

// The platform's weather framework.
inline const QMWeatherService QMWeatherServiceWeatherKit = QStringLiteral("WeatherKit");
// The weather service's REST interface.
inline const QMWeatherService QMWeatherServiceWeatherKitAPI = QStringLiteral("WeatherKitAPI");
// Reserved; nothing depends on it.
inline const QMWeatherService QMWeatherServiceTesting = QStringLiteral("Testing");

inline const QString QMMoonPhaseCodeNewMoon = QStringLiteral("new");
inline const QString QMMoonPhaseCodeWaxingCrescentMoon = QStringLiteral("waxing-crescent");
inline const QString QMMoonPhaseCodeFirstQuarterMoon = QStringLiteral("first-quarter");
inline const QString QMMoonPhaseCodeWaxingGibbousMoon = QStringLiteral("waxing-gibbous");
inline const QString QMMoonPhaseCodeFullMoon = QStringLiteral("full");
inline const QString QMMoonPhaseCodeWaningGibbousMoon = QStringLiteral("waning-gibbous");
inline const QString QMMoonPhaseCodeLastQuarterMoon = QStringLiteral("last-quarter");
inline const QString QMMoonPhaseCodeWaningCrescentMoon = QStringLiteral("waning-crescent");

// The moon phases of a weather source, in the source's order.
enum class QMWeatherMoonPhase {
    newMoon,
    waxingCrescent,
    firstQuarter,
    waxingGibbous,
    full,
    waningGibbous,
    lastQuarter,
    waningCrescent,
};

// Metres in a mile: moving farther than this fetches the weather again; also
// the unit of the place search radius.
inline constexpr double METERS_PER_MILE = 1609.344;
