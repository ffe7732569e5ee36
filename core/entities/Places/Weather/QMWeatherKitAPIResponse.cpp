// Reading the weather service's reply: condition and moon-phase codes, and the weather of
// "currentWeather" and "forecastDaily".
#include "core/entities/Places/Weather/QMWeatherKitAPIResponse.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "core/foundation/JSON/QMJSONMember.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMISO8601.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace {

const QHash<QString, QMWeatherKitAPICondition>& conditions()
{
    static const QHash<QString, QMWeatherKitAPICondition> table {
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
        { QStringLiteral("IsolatedThunderstorms"),
            { QMWeatherCodeThunderstorm, QStringLiteral("Isolated Thunderstorms") } },
        { QStringLiteral("MostlyClear"), { QMWeatherCodeClear, QStringLiteral("Mostly Clear") } },
        { QStringLiteral("MostlyCloudy"), { QMWeatherCodeMostlyCloudy, QStringLiteral("Mostly Cloudy") } },
        { QStringLiteral("PartlyCloudy"), { QMWeatherCodePartlyCloudy, QStringLiteral("Partly Cloudy") } },
        { QStringLiteral("Rain"), { QMWeatherCodeRain, QStringLiteral("Rain") } },
        { QStringLiteral("ScatteredThunderstorms"),
            { QMWeatherCodeThunderstorm, QStringLiteral("Scattered Thunderstorms") } },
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

double number(const nlohmann::json& object, const char* key, double fallback)
{
    const nlohmann::json& value = QMJSONMember(object, key);
    return value.is_number() ? value.get<double>() : fallback;
}

QString text(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = QMJSONMember(object, key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// An internet date-time; the present instant when missing or unreadable.
QDateTime dateOrNow(const nlohmann::json& object, const char* key)
{
    const std::optional<QDateTime> date = QMISO8601Parse(text(object, key), QMISO8601InternetDateTime);
    return date ? *date : QMClock::currentDateUtc();
}

} // namespace

QMWeatherKitAPICondition QMWeatherKitAPIResponse::conditionForCode(const QString& conditionCode)
{
    return conditions().value(conditionCode, { QMWeatherCodeClear, QStringLiteral("Clear") });
}

QString QMWeatherKitAPIResponse::moonPhaseCodeForPhaseName(const QString& phaseName)
{
    static const QHash<QString, QString> phases {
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

QMDetachedObject QMWeatherKitAPIResponse::weatherFromResponse(const nlohmann::json& reply)
{
    const nlohmann::json& current = QMJSONMember(reply, "currentWeather");
    QMDetachedObject object = current.is_object() ? newDetachedInstance(QStringLiteral("Weather")) : nullptr;
    auto* weather = dynamic_cast<QMWeather*>(object.get());
    if (!weather) {
        QMLogError(
            "Invalid weather dictionary from WeatherKit REST API: %@", QString::fromUtf8(qm_CompactJSONText(reply)));
        return nullptr;
    }
    const QMWeatherKitAPICondition condition = conditionForCode(text(current, "conditionCode"));
    weather->setWeatherServiceName(QMWeatherServiceWeatherKitAPI);
    weather->setTemperatureCelsius(float(number(current, "temperature", 0)));
    weather->setWeatherCode(condition.code);
    weather->setConditionsDescription(
        QMCoreLocalizedString(condition.description, QStringLiteral("Weather condition")));
    weather->setRelativeHumidity(float(number(current, "humidity", 0) * 100));
    weather->setPressureMB(float(number(current, "pressure", 0)));
    weather->setWindSpeedKPH(float(number(current, "windSpeed", 0)));
    weather->setWindBearing(float(number(current, "windDirection", 0)));
    weather->setWindChillCelsius(std::nullopt);
    // No visibility reads as 1 m, not 0.
    weather->setVisibilityKM(float(number(current, "visibility", 1) / 1000));

    const nlohmann::json& days = QMJSONMember(QMJSONMember(reply, "forecastDaily"), "days");
    if (days.is_array() && !days.empty() && days.front().is_object()) {
        const nlohmann::json& day = days.front();
        const QString phase = text(day, "moonPhase");
        weather->setSunriseDate(dateOrNow(day, "sunrise"));
        weather->setSunsetDate(dateOrNow(day, "sunset"));
        weather->setMoonPhase(QMWeather::moonPhaseFraction(phase));
        weather->setMoonPhaseCode(moonPhaseCodeForPhaseName(phase));
    }
    return object;
}
