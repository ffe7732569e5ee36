// Step counts with distance walked, such as "10,000 steps / 7.9 km", in kilometres or miles by
// locale.
#include "core/services/Import/QMStepCountFormatter.h"

#include "core/entities/Places/QMFormatFilling.h"
#include "core/foundation/Localization/QMLocalizedString.h"

namespace step_count_formatting {

// Turns a step count into localised text with an estimated distance. The count is multiplied by a
// fixed step length, then divided into kilometres or miles and rounded to one digit: 10,000 steps
// are 7,924.8 metres, shown as "7.9 km" or "4.9 mi".
constexpr double metersPerStep = 0.79248;
constexpr double metersPerMile = 1609.34;

// The shared length formatter: at most one fraction digit, at least one
// integer digit, the unit's short name.
QString lengthText(double value, const QString& unit, const QLocale& locale)
{
    // Rounding comes first, so 7.96 becomes "8.0" and then "8". The ending is built from the
    // locale's own decimal point and zero, so it also matches where those are not "." and "0".
    QString number = locale.toString(value, 'f', 1);
    const QString zeroFraction = QString(locale.decimalPoint()) + locale.zeroDigit();
    if (number.endsWith(zeroFraction))
        number.chop(zeroFraction.size());
    return number + QLatin1Char(' ') + unit;
}

} // namespace step_count_formatting

QString QMStepCountFormatter::stringForObjectValue(const QVariant& value) const
{
    bool isNumber = false;
    const qlonglong count = value.toLongLong(&isNumber);
    // A string is returned as it is, even one such as "123" that would convert to a number.
    if (!isNumber || value.typeId() == QMetaType::QString)
        return value.toString();
    const QString steps = fillingFormat(QMCoreLocalizedString(QStringLiteral("%ld steps"),
                                            QStringLiteral("A number of walking steps taken in a given time frame")),
        { QLocale().toString(count) });
    const QString text = fillingFormat(QStringLiteral("%@ / %@"), { steps, distanceStringFromStepCount(count) });
    // Upper case covers the unit too: "KM".
    return m_capitalizationType == 1 ? QLocale().toUpper(text) : text;
}

QString QMStepCountFormatter::distanceStringFromStepCount(qint64 stepCount)
{
    return formattedDistanceForMeters(double(stepCount) * step_count_formatting::metersPerStep);
}

QString QMStepCountFormatter::formattedDistanceForMeters(double meters)
{
    return formattedDistanceForMeters(meters, QLocale());
}

QString QMStepCountFormatter::formattedDistanceForMeters(double meters, const QLocale& locale)
{
    // Both the US and the UK imperial systems fall through to miles.
    if (locale.measurementSystem() == QLocale::MetricSystem)
        return step_count_formatting::lengthText(meters / 1000, QStringLiteral("km"), locale);
    return step_count_formatting::lengthText(
        meters / step_count_formatting::metersPerMile, QStringLiteral("mi"), locale);
}
