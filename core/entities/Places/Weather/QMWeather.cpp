// QMWeather: codes, moon phases and the values derived from a record.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/foundation/Collections/QMCollection.h"
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <cmath>

namespace {

// Checks weather codes, converts moon phases between numbers, names, codes and localized text, and
// lists the attributes a weather record exchanges as JSON. A phase is a fraction of the cycle,
// with new moon at 0 and full moon at 0.5; moonPhaseCodeForPhaseNumber turns it into a code, and
// moonPhaseDescription gives the text for the code stored in the record. Input that is not
// recognised leads to a fallback value, not an error: the undefined code, an empty string or the
// fraction 0.5, depending on the method.
const QString weatherNightSuffix = QStringLiteral("-night");

} // namespace

// The undefined code is a member too, so isWeatherCodeValid() accepts it and randomWeatherCode()
// can return it. A new code has to be added here before either method knows it.
const QSet<QMWeatherCode>& QMWeather::weatherCodes()
{
    static const QSet<QMWeatherCode> codes {
        QMWeatherCodeClear,
        QMWeatherCodeClearNight,
        QMWeatherCodeCloudy,
        QMWeatherCodeCloudyNight,
        QMWeatherCodeDust,
        QMWeatherCodeDrizzle,
        QMWeatherCodeFair,
        QMWeatherCodeFlurries,
        QMWeatherCodeFog,
        QMWeatherCodeFogNight,
        QMWeatherCodeFreezingRain,
        QMWeatherCodeFrigid,
        QMWeatherCodeHail,
        QMWeatherCodeHazy,
        QMWeatherCodeHazyNight,
        QMWeatherCodeHeavyRain,
        QMWeatherCodeHurricane,
        QMWeatherCodeLightning,
        QMWeatherCodeMostlyCloudy,
        QMWeatherCodeMostlyCloudyNight,
        QMWeatherCodePartlyCloudy,
        QMWeatherCodeRain,
        QMWeatherCodeRainSnow,
        QMWeatherCodeRainSnowNight,
        QMWeatherCodeRainNight,
        QMWeatherCodeRainWind,
        QMWeatherCodeShowers,
        QMWeatherCodeSleet,
        QMWeatherCodeSleetNight,
        QMWeatherCodeSleetSnow,
        QMWeatherCodeSmoke,
        QMWeatherCodeSnow,
        QMWeatherCodeSnowNight,
        QMWeatherCodeSnowShowers,
        QMWeatherCodeSnowWind,
        QMWeatherCodeSunny,
        QMWeatherCodeTornado,
        QMWeatherCodeThunderstorm,
        QMWeatherCodeThunderstormNight,
        QMWeatherCodeTropicalStorm,
        QMWeatherCodeWind,
        QMWeatherCodeUndefined,
    };
    return codes;
}

bool QMWeather::isWeatherCodeValid(const QString& code)
{
    // Qt compares a null string equal to an empty one, so null is ruled out explicitly and not
    // left to the set lookup. The match is exact, including case.
    return !code.isNull() && weatherCodes().contains(code);
}

QMWeatherCode QMWeather::randomWeatherCode()
{
    return randomObject(weatherCodes()).value_or(QMWeatherCodeUndefined);
}

// Cuts the code at the first occurrence of the suffix, so "rain-night" gives "rain", and returns a
// code without the suffix unchanged. The result is not checked against weatherCodes().
QMWeatherCode QMWeather::dayTimeWeatherCodeForWeatherCode(const QString& code)
{
    const qsizetype night = code.indexOf(weatherNightSuffix);
    return night < 0 ? code : code.left(night);
}

QMWeatherService QMWeather::defaultWeatherService()
{
    return QMWeatherServiceWeatherKitAPI;
}

QMWeatherCode QMWeather::typedWeatherCode()
{
    const QString code = weatherCode();
    // Only a null code is replaced; any other text is passed on, whether or not it is a known
    // code.
    return code.isNull() ? QMWeatherCodeUndefined : code;
}

QString QMWeather::moonPhaseCodeForPhaseNumber(const std::optional<double>& phase)
{
    if (!phase)
        return {};
    // Shifting by a sixteenth centres each principal phase on its eighth of
    // the cycle. The remainder keeps the sign, so most negative numbers give
    // a negative index, which has no code.
    const double shifted = std::fmod(*phase * 16 + 1, 16);
    if (!std::isfinite(shifted)) // not a number, or infinite
        return {};
    // Each code covers two sixteenths. A phase of 0.25 shifts to 5 and gives index 2, the first
    // quarter. 0.97 shifts to 16.52, wraps to 0.52 and gives index 0, so the end of the cycle is
    // new moon again. Whole cycles drop out in the remainder: 1.25 gives the same code as 0.25.
    const int index = int(std::trunc(std::trunc(shifted) * 0.5));
    static const QString codes[] = {
        QMMoonPhaseCodeNewMoon,
        QMMoonPhaseCodeWaxingCrescentMoon,
        QMMoonPhaseCodeFirstQuarterMoon,
        QMMoonPhaseCodeWaxingGibbousMoon,
        QMMoonPhaseCodeFullMoon,
        QMMoonPhaseCodeWaningGibbousMoon,
        QMMoonPhaseCodeLastQuarterMoon,
        QMMoonPhaseCodeWaningCrescentMoon,
        QMMoonPhaseCodeNewMoon,
    };
    // A phase of -0.25 shifts to -3 and gives index -1, which stops here. One just below zero,
    // such as -0.1, truncates to index 0 and still counts as new moon.
    if (index < 0 || index >= int(std::size(codes)))
        return {};
    return codes[index];
}

// The fractions for the phases between the quarters are rounded down to two decimals, yet each
// value here maps back to its own phase in moonPhaseCodeForPhaseNumber: 0.12 shifts to 2.92 and
// gives index 1, the waxing crescent.
double QMWeather::moonPhaseFraction(QMWeatherMoonPhase phase)
{
    // There is no default case, so compilers can warn when a new enumerator is not handled. The
    // return after the switch serves values outside the enumeration.
    switch (phase) {
    case QMWeatherMoonPhase::newMoon:
        return 0;
    case QMWeatherMoonPhase::waxingCrescent:
        return 0.12;
    case QMWeatherMoonPhase::firstQuarter:
        return 0.25;
    case QMWeatherMoonPhase::waxingGibbous:
        return 0.37;
    case QMWeatherMoonPhase::full:
        return 0.5;
    case QMWeatherMoonPhase::waningGibbous:
        return 0.62;
    case QMWeatherMoonPhase::lastQuarter:
        return 0.75;
    case QMWeatherMoonPhase::waningCrescent:
        return 0.87;
    }
    return 0.5;
}

double QMWeather::moonPhaseFraction(const QString& phaseName)
{
    // The keys are matched exactly, including case. They are not all spelled like the enumerators:
    // "thirdQuarter" stands for lastQuarter.
    static const QMap<QString, QMWeatherMoonPhase> phases {
        { QStringLiteral("new"), QMWeatherMoonPhase::newMoon },
        { QStringLiteral("waxingCrescent"), QMWeatherMoonPhase::waxingCrescent },
        { QStringLiteral("firstQuarter"), QMWeatherMoonPhase::firstQuarter },
        { QStringLiteral("waxingGibbous"), QMWeatherMoonPhase::waxingGibbous },
        { QStringLiteral("full"), QMWeatherMoonPhase::full },
        { QStringLiteral("waningGibbous"), QMWeatherMoonPhase::waningGibbous },
        { QStringLiteral("thirdQuarter"), QMWeatherMoonPhase::lastQuarter },
        { QStringLiteral("waningCrescent"), QMWeatherMoonPhase::waningCrescent },
    };
    const auto found = phases.constFind(phaseName);
    // An unknown name gives 0.5, which a caller cannot tell from "full".
    return found == phases.constEnd() ? 0.5 : moonPhaseFraction(*found);
}

QString QMWeather::moonPhaseDescription()
{
    const QString code = moonPhaseCode();
    if (code == QMMoonPhaseCodeNewMoon)
        return QMCoreLocalizedString(QStringLiteral("New Moon"), QStringLiteral("New moon phase name"));
    if (code == QMMoonPhaseCodeWaxingCrescentMoon)
        return QMCoreLocalizedString(
            QStringLiteral("Waxing Crescent Moon"), QStringLiteral("Waxing crescent moon phase name"));
    if (code == QMMoonPhaseCodeFirstQuarterMoon)
        return QMCoreLocalizedString(
            QStringLiteral("First Quarter Moon"), QStringLiteral("First quarter moon phase name"));
    if (code == QMMoonPhaseCodeWaxingGibbousMoon)
        return QMCoreLocalizedString(
            QStringLiteral("Waxing Gibbous Moon"), QStringLiteral("Waxing gibbous moon phase name"));
    if (code == QMMoonPhaseCodeFullMoon)
        return QMCoreLocalizedString(QStringLiteral("Full Moon"), QStringLiteral("Full moon phase name"));
    if (code == QMMoonPhaseCodeWaningGibbousMoon)
        return QMCoreLocalizedString(
            QStringLiteral("Waning Gibbous Moon"), QStringLiteral("Waning gibbous moon phase name"));
    if (code == QMMoonPhaseCodeLastQuarterMoon)
        return QMCoreLocalizedString(
            QStringLiteral("Last Quarter Moon"), QStringLiteral("Last quarter moon phase name"));
    if (code == QMMoonPhaseCodeWaningCrescentMoon)
        return QMCoreLocalizedString(
            QStringLiteral("Waning Crescent Moon"), QStringLiteral("Waning crescent moon phase name"));
    // Reached when the record has no phase code or an unknown one. The result is empty but not
    // null.
    return QStringLiteral("");
}

double QMWeather::temperatureFahrenheit()
{
    // The conversion to double comes first and the multiplication before the division, so no
    // integer division takes place: 20 gives 180, then 36, then 68. Written as 9 / 5 on its own,
    // the factor would be 1.
    return double(temperatureCelsiusValue()) * 9 / 5 + 32;
}

// Pairs each exchanged attribute with the kind of its JSON value; one reference per kind is
// created first and reused by the entries. The moon phase appears twice, as a code in text form
// and as a number.
QMJSONProps QMWeather::jsonProps() const
{
    const QMJSONPropRef string = QMJSONPropClass<QMJSONPropStr>();
    const QMJSONPropRef number = QMJSONPropClass<QMJSONPropNum>();
    const QMJSONPropRef date = QMJSONPropClass<QMJSONPropDate>();
    return {
        { QMWeatherAttributes::conditionsDescription(), string },
        { QMWeatherAttributes::weatherCode(), string },
        { QMWeatherAttributes::weatherServiceName(), string },
        { QMWeatherAttributes::moonPhaseCode(), string },
        { QMWeatherAttributes::pressureMB(), number },
        { QMWeatherAttributes::relativeHumidity(), number },
        { QMWeatherAttributes::temperatureCelsius(), number },
        { QMWeatherAttributes::visibilityKM(), number },
        { QMWeatherAttributes::windBearing(), number },
        { QMWeatherAttributes::windChillCelsius(), number },
        { QMWeatherAttributes::windSpeedKPH(), number },
        { QMWeatherAttributes::moonPhase(), number },
        { QMWeatherAttributes::sunriseDate(), date },
        { QMWeatherAttributes::sunsetDate(), date },
    };
}

bool QMWeather::shouldUpdateWeatherWhenMovingFromLocation(platform::ManagedObject* from, platform::ManagedObject* to)
{
    auto* origin = dynamic_cast<QMLocation*>(from);
    auto* destination = dynamic_cast<QMLocation*>(to);
    // An object of another type counts as missing, just like null. If both are missing the
    // pointers are equal and no update is needed; if exactly one is, the weather should be
    // updated.
    if (!origin || !destination)
        return origin != destination;
    // Strictly more than a mile: a move of exactly that distance keeps the existing weather.
    return origin->distanceFromLocation(destination) > METERS_PER_MILE;
}
