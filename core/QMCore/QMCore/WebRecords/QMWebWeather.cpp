/*
 * Converts weather between a QMWeather object, the record's backing data and JSON. Going out,
 * fromWeather turns null strings, non-finite numbers and invalid dates into absent fields. Coming
 * back, entryWeather fills a new detached object and turns absent fields into null strings, unset
 * numbers and invalid dates again. The hash covers the same fields as the JSON.
 */
#include "QMCore/WebRecords/QMWebWeather.h"

#include "QMCore/Places/QMWeather.h"
#include "QMCore/Store/QMDetachedObjects.h"

#include <cmath>

void QMWebWeather::BackingData::decodeJSON(QMJSONKeyedDecoder& c)
{
    c.decode("description", weatherDescription);
    c.decode("code", code);
    c.decode("tempCelsius", tempCelsius);
    c.decode("service", service);
    c.decode("relativeHumidity", relativeHumidity);
    c.decode("pressureMb", pressureMB);
    c.decode("windSpeedKph", windSpeedKPH);
    c.decode("windBearing", windBearing);
    c.decode("windChillCelsius", windChillCelsius);
    c.decode("visibilityKm", visibilityKM);
    c.decode("sunriseDate", sunriseDate);
    c.decode("sunsetDate", sunsetDate);
    c.decode("moonPhase", moonPhase);
    c.decode("moonPhaseCode", moonPhaseCode);
}

void QMWebWeather::BackingData::encodeJSON(QMJSONKeyedEncoder& c) const
{
    c.encode("description", weatherDescription);
    c.encode("code", code);
    c.encode("tempCelsius", tempCelsius);
    c.encode("service", service);
    c.encode("relativeHumidity", relativeHumidity);
    c.encode("pressureMb", pressureMB);
    c.encode("windSpeedKph", windSpeedKPH);
    c.encode("windBearing", windBearing);
    c.encode("windChillCelsius", windChillCelsius);
    c.encode("visibilityKm", visibilityKM);
    c.encode("sunriseDate", sunriseDate);
    c.encode("sunsetDate", sunsetDate);
    c.encode("moonPhase", moonPhase);
    c.encode("moonPhaseCode", moonPhaseCode);
}

namespace {

// Tests for null, not for empty: an empty but non-null string stays a present value.
std::optional<QString> text(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

// Widens to double first, so one finiteness test serves whatever number type the property has. NaN
// and infinity become absent because JSON cannot express them.
template <typename T> std::optional<double> number(const std::optional<T>& value)
{
    if (!value || !std::isfinite(static_cast<double>(*value)))
        return std::nullopt;
    return static_cast<double>(*value);
}

std::optional<QDateTime> date(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// A float that number() widened comes back unchanged, while a double read from JSON, such as 21.3,
// is rounded to the nearest float.
std::optional<float> toFloat(const std::optional<double>& value)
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
    const std::optional<double> temperature = number(weather->temperatureCelsius());
    // The temperature is the one value a record cannot do without. The test is for presence, not
    // for zero: 0 degrees passes, while NaN gives no record even if all other fields are set.
    if (!temperature)
        return std::nullopt;
    BackingData data;
    data.tempCelsius = *temperature;
    data.weatherDescription = text(weather->conditionsDescription());
    data.code = text(weather->weatherCode());
    data.service = text(weather->weatherServiceName());
    data.relativeHumidity = number(weather->relativeHumidity());
    data.pressureMB = number(weather->pressureMB());
    data.windSpeedKPH = number(weather->windSpeedKPH());
    data.windBearing = number(weather->windBearing());
    data.windChillCelsius = number(weather->windChillCelsius());
    data.visibilityKM = number(weather->visibilityKM());
    data.sunriseDate = date(weather->sunriseDate());
    data.sunsetDate = date(weather->sunsetDate());
    data.moonPhase = number(weather->moonPhase());
    data.moonPhaseCode = text(weather->moonPhaseCode());
    return QMWebWeather(std::move(data));
}

QMDetachedObject QMWebWeather::entryWeather() const
{
    // The new instance arrives as a general object, so the cast checks that it really is a
    // QMWeather. The cast pointer only borrows it; object holds it until it is returned.
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Weather"));
    auto* weather = dynamic_cast<QMWeather*>(object.get());
    if (!weather)
        return nullptr;
    weather->setConditionsDescription(m_data.weatherDescription.value.value_or(QString()));
    weather->setWeatherCode(m_data.code.value.value_or(QString()));
    weather->setTemperatureCelsius(toFloat(m_data.tempCelsius.value));
    weather->setWeatherServiceName(m_data.service.value.value_or(QString()));
    weather->setRelativeHumidity(toFloat(m_data.relativeHumidity.value));
    weather->setPressureMB(toFloat(m_data.pressureMB.value));
    weather->setWindSpeedKPH(toFloat(m_data.windSpeedKPH.value));
    weather->setWindBearing(toFloat(m_data.windBearing.value));
    weather->setWindChillCelsius(toFloat(m_data.windChillCelsius.value));
    weather->setVisibilityKM(toFloat(m_data.visibilityKM.value));
    weather->setSunriseDate(m_data.sunriseDate.value.value_or(QDateTime()));
    weather->setSunsetDate(m_data.sunsetDate.value.value_or(QDateTime()));
    // Handed over without toFloat, unlike the other numbers.
    weather->setMoonPhase(m_data.moonPhase.value);
    weather->setMoonPhaseCode(m_data.moonPhaseCode.value.value_or(QString()));
    return object;
}

namespace {

// A presence mark goes in before the value, so an absent number (0) and a present zero (1, then
// 0.0) feed different input. Since -0.0 compares equal to 0, both zeros are hashed as 0.0;
// otherwise equal records could get different hashes.
size_t hashNumber(const Lenient<double>& value, size_t seed)
{
    if (!value.value)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, *value.value == 0 ? 0.0 : *value.value);
}

// Hashes the instant rather than its written form, so one moment expressed in two time zones gives
// one hash, in line with how QDateTime compares.
size_t hashDate(const Lenient<QDateTime>& value, size_t seed)
{
    if (!value.value)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, value.value->toMSecsSinceEpoch());
}

} // namespace

size_t qHash(const QMWebWeather& weather, size_t seed)
{
    const QMWebWeather::BackingData& d = weather.backingData();
    seed = qHashMulti(seed, d.weatherDescription, d.code);
    seed = hashNumber(d.tempCelsius, seed);
    seed = qHashMulti(seed, d.service);
    // The list holds pointers into d, so no field is copied. Its order is part of the hash.
    for (const Lenient<double>* value :
        { &d.relativeHumidity, &d.pressureMB, &d.windSpeedKPH, &d.windBearing, &d.windChillCelsius, &d.visibilityKM })
        seed = hashNumber(*value, seed);
    // The inner call runs first: sunrise is hashed, then sunset on top of it.
    seed = hashDate(d.sunsetDate, hashDate(d.sunriseDate, seed));
    seed = hashNumber(d.moonPhase, seed);
    return qHashMulti(seed, d.moonPhaseCode);
}
