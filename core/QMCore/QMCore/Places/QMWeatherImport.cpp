// QMWeather: lenient reading of the values of legacy entry files.

#include "QMCore/Places/QMWeather.h"

#include "QMCore/Logging/QMLogArgument.h"

#include <QTimeZone>

#include <cmath>

namespace {

// No value at all: missing, or the null object.
bool isNoWeatherValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.metaType().id() == QMetaType::Nullptr;
}

bool isWeatherNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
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
    if (isWeatherNumber(value))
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
    if (isWeatherNumber(value))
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
