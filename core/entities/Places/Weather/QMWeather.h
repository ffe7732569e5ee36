#pragma once
// A stored "Weather" record: the conditions at an entry's place and time.
// At most one per entry. Code that builds weather makes a detached object of
// the entity (newDetachedInstance("Weather")), fills it, and inserts it or
// hands it to an entry; weather read from the store is treated as a value.
//
// Vocabulary (codes, sources, moon phases): QMWeatherCodes.h.

#include "qmcoreentities_export.h"
#include "_QMWeather.h"

#include "core/entities/Places/Weather/QMWeatherCodes.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QMJournal;

class QMCOREENTITIES_EXPORT QMWeather : public _QMWeather {
public:
    // --- Codes ---

    // The 42 condition codes; built once, readable from any thread.
    static const QSet<QMWeatherCode>& weatherCodes();
    // Exact, case-sensitive membership; a null string is not valid.
    static bool isWeatherCodeValid(const QString& code);
    // A uniformly chosen code.
    static QMWeatherCode randomWeatherCode();
    // The code cut before its first "-night" ("rain-snow-night" ->
    // "rain-snow"); other codes unchanged; null for null.
    static QMWeatherCode dayTimeWeatherCodeForWeatherCode(const QString& code);
    // "WeatherKitAPI": this system has no platform weather framework.
    static QMWeatherService defaultWeatherService();

    // weatherCode, or "undefined" without one.
    QMWeatherCode typedWeatherCode();
    void setTypedWeatherCode(const QMWeatherCode& code) { setWeatherCode(code); }

    // --- Moon ---

    // The code of the eighth of the lunar cycle centred on a principal
    // phase (fractions in [15/16, 17/16) are "new", and so on around the
    // cycle, repeating past 1); null for no number and for negative phases
    // beyond the first sixteenth.
    static QString moonPhaseCodeForPhaseNumber(const std::optional<double>& phase);
    // The fraction of the cycle a source's phase stands for (0, 0.12, 0.25,
    // 0.37, 0.5, 0.62, 0.75, 0.87).
    static double moonPhaseFraction(QMWeatherMoonPhase phase);
    // The same by the REST source's phase name ("waxingCrescent",
    // "thirdQuarter", ...; exact); 0.5 for any other name.
    static double moonPhaseFraction(const QString& phaseName);
    // The localised name of moonPhaseCode ("Full Moon"); "" without a known code.
    QString moonPhaseDescription();

    // --- Values ---

    // temperatureCelsiusValue in degrees Fahrenheit (32 without a temperature).
    double temperatureFahrenheit();
    // "<entry uuid>-entry-weather"; null without an entry or its uuid.
    QString globalIdentifier();
    // The 14 attributes by name: strings, numbers and dates.
    QMJSONProps jsonProps() const override;

    // Whether moving from `from` to `to` needs new weather: each counts as a
    // place only when it is a QMLocation. A place appearing or disappearing
    // needs it, no place twice does not, and two places need it when they
    // are more than METERS_PER_MILE apart.
    static bool shouldUpdateWeatherWhenMovingFromLocation(platform::ManagedObject* from, platform::ManagedObject* to);

    // The number of weather records per day-time code ("clear" and
    // "clear-night" both count under "clear"), of entries in `journal`, or
    // of every entry without one; records without a code are left out, and
    // a failed fetch counts nothing. Runs on the context's queue and waits.
    static QMap<QMWeatherCode, qint64> uniqueWeatherConditionsAndCountsInJournal(
        QMJournal* journal, platform::ManagedObjectContext& context);
    static QMap<QMWeatherCode, qint64> uniqueWeatherConditionsAndCountsInContext(
        platform::ManagedObjectContext& context);

    // --- Lenient reading of legacy values: what cannot be read is none. ---

    // Null for none (an invalid or null QVariant); a string as it is; any
    // other value its text.
    static QString importString(const QVariant& value);
    // None for none; a number as it is; a string its double value (0 for
    // text that is not a number); any other value the integer -1.
    static QVariant importNumber(const QVariant& value);
    // None for none; a date as it is; a number or a string of decimal
    // digits only as seconds since 1970 (UTC); anything else none.
    static QDateTime importDateWithString(const QVariant& value);

    // A new weather from a legacy file's "Weather" values ("IconName",
    // "Service", "Celsius" as text, "Description", "Pressure MB", ...),
    // inserted into `context`; null without values. The code is the
    // normalised icon name; the legacy Fahrenheit value is not read.
    static QMWeather* weatherForEntryFileWeather(
        const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context);

    // --- Symbols and icons (QMWeatherSymbols.cpp) ---

    // The code a retired service's icon name ("pcloudyn.png",
    // "partly-cloudy-day") stands for; none for any other name.
    static std::optional<QMWeatherCode> weatherCodeForDeprecatedWeatherServiceIconName(const QString& name);
    // A valid code as it is, else the retired name's code, else the name
    // without ".png" when that is a valid code, else "clear". The service
    // takes no part in it.
    static QMWeatherCode normalizedWeatherCodeForIconName(const QString& name, const QString& service);
    // The symbol name of a code ("sun.min" for any code not known).
    static QString sfSymbolNameForWeatherCode(const QString& code);
    QString sfSymbolName();
    // The normalised weatherCode; null when there is none or it is empty.
    QString imageName();
    // The file of the resource "weather/<imageName>"; null when there is none.
    static QString iconResourcePathForImageName(const QString& imageName);
    // The icon of imageName, or a null image.
    QImage iconImage();
    // The icon as base64 PNG text without line breaks, or null.
    QString base64IconPNG();
};

// The generated setters are public on every entity class, so the writable
// form of a weather is the same class; the name marks code that builds one.
using QMMutableWeather = QMWeather;
