// An entry's weather line such as "22°C Partly Cloudy", in a set scale or the preferred one.
#include "core/services/Import/QMWeatherFormatter.h"

#include "core/entities/Places/QMFormatFilling.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

#include <cmath>

namespace weather_formatting {

qint64 scaleFromPrefs()
{
    return QMPrefs::shared().shouldShowFahrenheit() ? QMWeatherFormatter::fahrenheit : QMWeatherFormatter::celsius;
}

} // namespace weather_formatting

QMWeatherFormatter::QMWeatherFormatter()
{
    // Must come before updateScaleFromPrefs() below, which does nothing while this flag is off.
    m_state->following = true;
    // The observer holds the state weakly: it never keeps a formatter's
    // state alive, and a block queued before the formatter stopped
    // following finds `following` off.
    const std::weak_ptr<State> weakState = m_state;
    // Registered before the first read of the preference, so a change between the two steps is not
    // missed.
    m_fahrenheitObserver = QMPrefs::shared().addObserverForProperty(
        QStringLiteral("shouldShowFahrenheit"), [weakState](QMPrefsAbstract*, const QString&) {
            // The locked pointer keeps the state alive until the block ends, even if the formatter
            // goes away meanwhile.
            if (const std::shared_ptr<State> state = weakState.lock(); state && state->following)
                state->scale = weather_formatting::scaleFromPrefs();
        });
    updateScaleFromPrefs();
}

QMWeatherFormatter::QMWeatherFormatter(qint64 scale)
{
    // `following` keeps its default of false and no observer is made, so the scale changes only
    // through setScale().
    m_state->scale = scale;
}

QMWeatherFormatter::~QMWeatherFormatter()
{
    m_state->following = false;
}

void QMWeatherFormatter::setScale(qint64 scale)
{
    // Switched off before the new scale is stored, so a notification that runs later fails its
    // check and leaves the chosen scale alone.
    m_state->following = false;
    m_fahrenheitObserver.reset();
    m_state->scale = scale;
}

bool QMWeatherFormatter::followsPreference() const
{
    return m_state->following;
}

void QMWeatherFormatter::updateScaleFromPrefs()
{
    if (m_state->following)
        m_state->scale = weather_formatting::scaleFromPrefs();
}

QString QMWeatherFormatter::stringForObjectValue(platform::ManagedObject* object) const
{
    // The cast gives null for a null object as well as for one of another type, so both end in a
    // null string.
    QMWeather* weather = dynamic_cast<QMWeather*>(object);
    return weather ? stringFromWeather(weather) : QString();
}

QString QMWeatherFormatter::stringFromWeather(QMWeather* weather) const
{
    if (!weather)
        return {};
    // Collecting the parts first keeps a stray space out when one is missing: conditions alone
    // give "Partly Cloudy".
    QStringList parts;
    if (const QString temperature = temperatureStringFromWeather(weather); !temperature.isEmpty())
        parts.append(temperature);
    if (const QString conditions = weather->conditionsDescription(); !conditions.isEmpty())
        parts.append(conditions);
    return parts.join(QLatin1Char(' '));
}

QString QMWeatherFormatter::temperatureStringFromWeather(QMWeather* weather) const
{
    return weather ? temperatureStringFromCelsius(weather->temperatureCelsius()) : QStringLiteral("");
}

QString QMWeatherFormatter::temperatureStringFromCelsius(std::optional<float> degreesCelsius) const
{
    // Tests for a missing value, not for zero: 0 degrees is a real temperature and is shown.
    if (!degreesCelsius)
        return QStringLiteral("");
    // Read once, because the atomic scale may change during the call; the conversion and the
    // symbol must use the same scale.
    const qint64 chosen = scale();
    double value = *degreesCelsius;
    // 22 degrees Celsius becomes 22 * 1.8 + 32 = 71.6, which rounds to 72 and shows as "72°F".
    if (chosen == fahrenheit)
        value = double(*degreesCelsius) * 1.8 + 32;
    QString format = QStringLiteral("%d");
    if (chosen == celsius)
        format = QMCoreLocalizedString(
            QStringLiteral("%d°C"), QStringLiteral("A number with a degrees celsius temperature scale symbol."));
    else if (chosen == fahrenheit)
        format = QMCoreLocalizedString(
            QStringLiteral("%d°F"), QStringLiteral("A number with a degrees fahrenheit temperature scale symbol ."));
    // std::round rounds halves away from zero.
    const auto rounded = qlonglong(std::round(float(value)));
    // The whole number is made before the text, so -0.3 shows as "0" and not as "-0".
    return fillingFormat(format, { QLocale().toString(rounded) });
}
