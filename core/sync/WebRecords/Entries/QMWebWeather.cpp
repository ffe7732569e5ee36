// An entry's weather on the wire: fourteen lenient values made from and turned into local weather.
#include "core/sync/WebRecords/Entries/QMWebWeather.h"

#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include <cmath>

namespace {

// Turns local weather into a record and back. On the way out, small converters map null text,
// non-finite numbers and invalid dates to absent values, and a missing temperature rules out the
// whole record. On the way back, absent values become null text, empty optionals or invalid dates
// on a new detached object, and most numbers narrow to float. The hash helpers at the end follow
// the record's equality, where signed zeros and equal instants match.
std::optional<QString> weatherText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

// Widens float or double input to double after the finite check. Widening is exact but shows the
// float's rounding: 0.1f becomes about 0.100000001.
template <typename T> std::optional<double> weatherNumber(const std::optional<T>& value)
{
    if (!value || !std::isfinite(static_cast<double>(*value)))
        return std::nullopt;
    return static_cast<double>(*value);
}

std::optional<QDateTime> weatherDate(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// Narrows for the local attributes. A value that weatherNumber widened from a float comes back as
// the same float; other doubles may be rounded.
std::optional<float> weatherFloat(const std::optional<double>& value)
{
    if (!value)
        return std::nullopt;
    return static_cast<float>(*value);
}

} // namespace

std::optional<QMWebWeather> QMWebWeather::fromWeather(QMWeather* weather)
{
    if (!weather)
        return std::nullopt;
    // Checked before anything else is copied, since the temperature alone decides whether there is
    // a record.
    const std::optional<double> temperature = weatherNumber(weather->temperatureCelsius());
    if (!temperature)
        return std::nullopt;
    BackingData data;
    data.tempCelsius = *temperature;
    data.weatherDescription = weatherText(weather->conditionsDescription());
    data.code = weatherText(weather->weatherCode());
    data.service = weatherText(weather->weatherServiceName());
    data.relativeHumidity = weatherNumber(weather->relativeHumidity());
    data.pressureMB = weatherNumber(weather->pressureMB());
    data.windSpeedKPH = weatherNumber(weather->windSpeedKPH());
    data.windBearing = weatherNumber(weather->windBearing());
    data.windChillCelsius = weatherNumber(weather->windChillCelsius());
    data.visibilityKM = weatherNumber(weather->visibilityKM());
    data.sunriseDate = weatherDate(weather->sunriseDate());
    data.sunsetDate = weatherDate(weather->sunsetDate());
    data.moonPhase = weatherNumber(weather->moonPhase());
    data.moonPhaseCode = weatherText(weather->moonPhaseCode());
    return QMWebWeather(std::move(data));
}

QMDetachedObject QMWebWeather::entryWeather() const
{
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Weather"));
    // A borrowed pointer for the setters; object keeps ownership and is what gets returned. An
    // instance of another class gives null.
    auto* weather = dynamic_cast<QMWeather*>(object.get());
    if (!weather)
        return nullptr;
    // Absent text is passed as a null string, the form weatherText reads as absent again.
    weather->setConditionsDescription(m_data.weatherDescription.value.value_or(QString()));
    weather->setWeatherCode(m_data.code.value.value_or(QString()));
    weather->setTemperatureCelsius(weatherFloat(m_data.tempCelsius.value));
    weather->setWeatherServiceName(m_data.service.value.value_or(QString()));
    weather->setRelativeHumidity(weatherFloat(m_data.relativeHumidity.value));
    weather->setPressureMB(weatherFloat(m_data.pressureMB.value));
    weather->setWindSpeedKPH(weatherFloat(m_data.windSpeedKPH.value));
    weather->setWindBearing(weatherFloat(m_data.windBearing.value));
    weather->setWindChillCelsius(weatherFloat(m_data.windChillCelsius.value));
    weather->setVisibilityKM(weatherFloat(m_data.visibilityKM.value));
    weather->setSunriseDate(m_data.sunriseDate.value.value_or(QDateTime()));
    weather->setSunsetDate(m_data.sunsetDate.value.value_or(QDateTime()));
    // Passed as a double without narrowing, unlike the other numbers.
    weather->setMoonPhase(m_data.moonPhase.value);
    weather->setMoonPhaseCode(m_data.moonPhaseCode.value.value_or(QString()));
    return object;
}

namespace {

// The leading 0 or 1 separates an absent value from a present zero. Since -0.0 equals 0.0, both
// are hashed as 0.0 to keep equal records on equal hashes.
size_t hashWeatherNumber(const Lenient<double>& value, size_t seed)
{
    if (!value.value)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, *value.value == 0 ? 0.0 : *value.value);
}

// Hashes the instant, not its spelling: 12:00 UTC and 14:00 at UTC+2 compare equal and hash alike.
size_t hashWeatherDate(const Lenient<QDateTime>& value, size_t seed)
{
    if (!value.value)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, value.value->toMSecsSinceEpoch());
}

} // namespace

// Threads one seed through all fourteen values, so position matters as well as content. A value
// hashed here must follow the same notion of equality as operator==.
size_t qHash(const QMWebWeather& weather, size_t seed)
{
    const QMWebWeather::BackingData& d = weather.backingData();
    seed = qHashMulti(seed, d.weatherDescription, d.code);
    seed = hashWeatherNumber(d.tempCelsius, seed);
    seed = qHashMulti(seed, d.service);
    for (const Lenient<double>* value :
        { &d.relativeHumidity, &d.pressureMB, &d.windSpeedKPH, &d.windBearing, &d.windChillCelsius, &d.visibilityKM })
        seed = hashWeatherNumber(*value, seed);
    // The inner call runs first, so the sunrise hash seeds the sunset hash.
    seed = hashWeatherDate(d.sunsetDate, hashWeatherDate(d.sunriseDate, seed));
    seed = hashWeatherNumber(d.moonPhase, seed);
    return qHashMulti(seed, d.moonPhaseCode);
}

void QMWebWeather::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, m_data);
}

void QMWebWeather::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, m_data);
}
