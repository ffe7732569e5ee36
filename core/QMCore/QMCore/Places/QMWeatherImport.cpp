// QMWeather: lenient reading of the values of legacy entry files.

#include "QMCore/Places/QMWeather.h"
#include "platform/foundation/VariantNumbers.h"

#include "QMCore/Logging/QMLogArgument.h"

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

QMWeather* QMWeather::weatherForEntryFileWeather(const std::optional<QVariantMap>& values,
                                                 platform::ManagedObjectContext& context)
{
    if (!values || values->isEmpty())
        return nullptr;
    QMWeather* weather = insertInManagedObjectContext(&context);
    if (!weather)
        return nullptr;
    weather->setWeatherCode(values->value(QStringLiteral("Weather Code")).toString());
    weather->setConditionsDescription(values->value(QStringLiteral("Description")).toString());
    weather->setWeatherServiceName(values->value(QStringLiteral("Weather Service Name")).toString());
    if (values->contains(QStringLiteral("Celsius")))
        weather->setTemperatureCelsiusValue(values->value(QStringLiteral("Celsius")).toFloat());
    return weather;
}
