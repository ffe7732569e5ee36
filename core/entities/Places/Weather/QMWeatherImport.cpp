// QMWeather: lenient reading of the values of legacy entry files.

#include "core/entities/Places/Weather/QMWeather.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include "core/foundation/Logging/QMLogArgument.h"

#include <QTimeZone>

#include <cmath>

namespace {

// No value at all: missing, or the null object.
bool isNoWeatherValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.metaType().id() == QMetaType::Nullptr;
}

} // namespace

QString QMWeather::importString(const QVariant& value)
{
    if (isNoWeatherValue(value))
        return {};
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return qmDescription(value);
}

QVariant QMWeather::importNumber(const QVariant& value)
{
    if (isNoWeatherValue(value))
        return {};
    if (platform::variantHoldsNumberOrBoolean(value))
        return value;
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().toDouble(); // text that is not a number reads 0
    return QVariant(qint32(-1));
}

QDateTime QMWeather::importDateWithString(const QVariant& value)
{
    if (isNoWeatherValue(value))
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (platform::variantHoldsNumberOrBoolean(value))
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(value.toDouble() * 1000)), QTimeZone::utc());
    if (value.metaType().id() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    for (const QChar c : text) {
        if (!c.isDigit())
            return {};
    }
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()) : QDateTime();
}

namespace {

std::optional<float> legacyFloat(const QVariantMap& values, const QString& key)
{
    const QVariant number = QMWeather::importNumber(values.value(key));
    if (!number.isValid())
        return std::nullopt;
    return number.toFloat();
}

} // namespace

QMWeather* QMWeather::weatherForEntryFileWeather(
    const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context)
{
    if (!values || values->isEmpty())
        return nullptr;
    QMWeather* weather = insertInManagedObjectContext(&context);
    if (!weather)
        return nullptr;
    const QVariantMap& legacy = *values;
    weather->setConditionsDescription(importString(legacy.value(QStringLiteral("Description"))));
    weather->setPressureMB(legacyFloat(legacy, QStringLiteral("Pressure MB")));
    weather->setRelativeHumidity(legacyFloat(legacy, QStringLiteral("Relative Humidity")));
    weather->setSunriseDate(importDateWithString(legacy.value(QStringLiteral("Sunrise Date"))));
    weather->setSunsetDate(importDateWithString(legacy.value(QStringLiteral("Sunset Date"))));
    // The legacy temperature is text; what is not a number reads 0.
    const QString celsius = importString(legacy.value(QStringLiteral("Celsius")));
    if (!celsius.isNull())
        weather->setTemperatureCelsius(celsius.toFloat());
    weather->setVisibilityKM(legacyFloat(legacy, QStringLiteral("Visibility KM")));
    const QString service = importString(legacy.value(QStringLiteral("Service")));
    weather->setWeatherCode(
        normalizedWeatherCodeForIconName(importString(legacy.value(QStringLiteral("IconName"))), service));
    weather->setWeatherServiceName(service);
    weather->setWindBearing(legacyFloat(legacy, QStringLiteral("Wind Bearing")));
    weather->setWindChillCelsius(legacyFloat(legacy, QStringLiteral("Wind Chill Celsius")));
    weather->setWindSpeedKPH(legacyFloat(legacy, QStringLiteral("Wind Speed KPH")));
    return weather;
}
