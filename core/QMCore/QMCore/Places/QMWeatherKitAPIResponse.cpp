#include "QMCore/Places/QMWeatherKitAPIResponse.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/ManagedObjects/QMDetachedObjects.h"
#include "QMCore/Places/QMWeather.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QHash<QString, QMWeatherKitAPICondition>& conditions()
{
    static const QHash<QString, QMWeatherKitAPICondition> table{
        { QStringLiteral("Blizzard"), { QMWeatherCodeSnowWind, QStringLiteral("Blizzard") } },
        { QStringLiteral("BlowingDust"), { QMWeatherCodeDust, QStringLiteral("Blowing Dust") } },
        { QStringLiteral("BlowingSnow"), { QMWeatherCodeSnowWind, QStringLiteral("Blowing Snow") } },
        { QStringLiteral("Breezy"), { QMWeatherCodeWind, QStringLiteral("Breezy") } },
        { QStringLiteral("Clear"), { QMWeatherCodeClear, QStringLiteral("Clear") } },
        { QStringLiteral("Cloudy"), { QMWeatherCodeCloudy, QStringLiteral("Cloudy") } },
        { QStringLiteral("Drizzle"), { QMWeatherCodeDrizzle, QStringLiteral("Drizzle") } },
        { QStringLiteral("Flurries"), { QMWeatherCodeFlurries, QStringLiteral("Flurries") } },
        { QStringLiteral("Foggy"), { QMWeatherCodeFog, QStringLiteral("Foggy") } },
        { QStringLiteral("FreezingDrizzle"), { QMWeatherCodeDrizzle, QStringLiteral("Freezing Drizzle") } },
        { QStringLiteral("FreezingRain"), { QMWeatherCodeRain, QStringLiteral("Freezing Rain") } },
        { QStringLiteral("Frigid"), { QMWeatherCodeFrigid, QStringLiteral("Frigid") } },
        { QStringLiteral("Hail"), { QMWeatherCodeHail, QStringLiteral("Hail") } },
        { QStringLiteral("Haze"), { QMWeatherCodeHazy, QStringLiteral("Haze") } },
        { QStringLiteral("HeavyRain"), { QMWeatherCodeHeavyRain, QStringLiteral("Heavy Rain") } },
        { QStringLiteral("HeavySnow"), { QMWeatherCodeSnow, QStringLiteral("Heavy Snow") } },
        { QStringLiteral("Hot"), { QMWeatherCodeSunny, QStringLiteral("Hot") } },
        { QStringLiteral("Hurricane"), { QMWeatherCodeHurricane, QStringLiteral("Hurricane") } },
        { QStringLiteral("IsolatedThunderstorms"), { QMWeatherCodeThunderstorm, QStringLiteral("Isolated Thunderstorms") } },
        { QStringLiteral("MostlyClear"), { QMWeatherCodeClear, QStringLiteral("Mostly Clear") } },
        { QStringLiteral("MostlyCloudy"), { QMWeatherCodeMostlyCloudy, QStringLiteral("Mostly Cloudy") } },
        { QStringLiteral("PartlyCloudy"), { QMWeatherCodePartlyCloudy, QStringLiteral("Partly Cloudy") } },
        { QStringLiteral("Rain"), { QMWeatherCodeRain, QStringLiteral("Rain") } },
        { QStringLiteral("ScatteredThunderstorms"), { QMWeatherCodeThunderstorm, QStringLiteral("Scattered Thunderstorms") } },
        { QStringLiteral("Sleet"), { QMWeatherCodeSleet, QStringLiteral("Sleet") } },
        { QStringLiteral("Smoky"), { QMWeatherCodeSmoke, QStringLiteral("Smoky") } },
        { QStringLiteral("Snow"), { QMWeatherCodeSnow, QStringLiteral("Snow") } },
        { QStringLiteral("StrongStorms"), { QMWeatherCodeThunderstorm, QStringLiteral("Strong Storms") } },
        { QStringLiteral("SunFlurries"), { QMWeatherCodeFlurries, QStringLiteral("Flurries") } },
        { QStringLiteral("SunShowers"), { QMWeatherCodeRain, QStringLiteral("Showers") } },
        { QStringLiteral("Thunderstorms"), { QMWeatherCodeThunderstorm, QStringLiteral("Thunderstorms") } },
        { QStringLiteral("TropicalStorm"), { QMWeatherCodeTropicalStorm, QStringLiteral("Tropical Storm") } },
        { QStringLiteral("Windy"), { QMWeatherCodeWind, QStringLiteral("Windy") } },
        { QStringLiteral("WintryMix"), { QMWeatherCodeSnowWind, QStringLiteral("Wintry Mix") } },
    };
    return table;
}

double number(const QJsonObject& object, const QString& key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// An internet date-time; the present instant when missing or unreadable.
QDateTime dateOrNow(const QJsonObject& object, const QString& key)
{
    const QDateTime date = QDateTime::fromString(object.value(key).toString(), Qt::ISODateWithMs);
    return date.isValid() ? date.toUTC() : QDateTime::currentDateTimeUtc();
}

} // namespace

QMWeatherKitAPICondition QMWeatherKitAPIResponse::conditionForCode(const QString& conditionCode)
{
    return conditions().value(conditionCode, { QMWeatherCodeClear, QStringLiteral("Clear") });
}

QString QMWeatherKitAPIResponse::moonPhaseCodeForPhaseName(const QString& phaseName)
{
    static const QHash<QString, QString> phases{
        { QStringLiteral("new"), QMMoonPhaseCodeNewMoon },
        { QStringLiteral("waxingCrescent"), QMMoonPhaseCodeWaxingCrescentMoon },
        { QStringLiteral("firstQuarter"), QMMoonPhaseCodeFirstQuarterMoon },
        { QStringLiteral("full"), QMMoonPhaseCodeFullMoon },
        { QStringLiteral("waxingGibbous"), QMMoonPhaseCodeWaxingGibbousMoon },
        { QStringLiteral("waningGibbous"), QMMoonPhaseCodeWaningGibbousMoon },
        { QStringLiteral("thirdQuarter"), QMMoonPhaseCodeLastQuarterMoon },
        { QStringLiteral("waningCrescent"), QMMoonPhaseCodeWaningCrescentMoon },
    };
    return phases.value(phaseName, QMMoonPhaseCodeFullMoon);
}

QMDetachedObject QMWeatherKitAPIResponse::weatherFromResponse(const QJsonObject& reply)
{
    const QJsonValue currentValue = reply.value(QStringLiteral("currentWeather"));
    QMDetachedObject object = currentValue.isObject() ? newDetachedInstance(QStringLiteral("Weather")) : nullptr;
    auto* weather = dynamic_cast<QMWeather*>(object.get());
    if (!weather) {
        QMLogError("Invalid weather dictionary from WeatherKit REST API: %@",
                   QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        return nullptr;
    }
    const QJsonObject current = currentValue.toObject();
    const QMWeatherKitAPICondition condition
        = conditionForCode(current.value(QStringLiteral("conditionCode")).toString());
    weather->setWeatherServiceName(QMWeatherServiceWeatherKitAPI);
    weather->setTemperatureCelsius(float(number(current, QStringLiteral("temperature"), 0)));
    weather->setWeatherCode(condition.code);
    weather->setConditionsDescription(QMCoreLocalizedString(condition.description, QStringLiteral("Weather condition")));
    weather->setRelativeHumidity(float(number(current, QStringLiteral("humidity"), 0) * 100));
    weather->setPressureMB(float(number(current, QStringLiteral("pressure"), 0)));
    weather->setWindSpeedKPH(float(number(current, QStringLiteral("windSpeed"), 0)));
    weather->setWindBearing(float(number(current, QStringLiteral("windDirection"), 0)));
    weather->setWindChillCelsius(std::nullopt);
    // No visibility reads as 1 m, not 0.
    weather->setVisibilityKM(float(number(current, QStringLiteral("visibility"), 1) / 1000));

    const QJsonArray days
        = reply.value(QStringLiteral("forecastDaily")).toObject().value(QStringLiteral("days")).toArray();
    if (!days.isEmpty() && days.first().isObject()) {
        const QJsonObject day = days.first().toObject();
        const QString phase = day.value(QStringLiteral("moonPhase")).toString();
        weather->setSunriseDate(dateOrNow(day, QStringLiteral("sunrise")));
        weather->setSunsetDate(dateOrNow(day, QStringLiteral("sunset")));
        weather->setMoonPhase(QMWeather::moonPhaseFraction(phase));
        weather->setMoonPhaseCode(moonPhaseCodeForPhaseName(phase));
    }
    return object;
}
