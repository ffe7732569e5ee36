// Byte counts as text such as "1.5 MB", for shortened values in object descriptions.
#include "core/services/Import/QMByteCountFormatter.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

// Handles zero, one and counts below the unit base as plain bytes, then divides by the base until
// the value fits a unit and trims the number's fraction.
QString QMByteCountFormatter::stringFromByteCount(qint64 byteCount, qint32 countStyle)
{
    const QLocale locale;
    if (byteCount == 0)
        return QStringLiteral("Zero KB");
    // The absolute value is tested so that -1 also gets the singular, "-1 byte".
    if (std::llabs(byteCount) == 1)
        return locale.toString(byteCount) + QStringLiteral(" byte");
    const double base = (countStyle == memory || countStyle == binary) ? 1024.0 : 1000.0;
    if (std::fabs(double(byteCount)) < base)
        return locale.toString(byteCount) + QStringLiteral(" bytes");
    static const char* const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    static const int fractionDigits[] = { 0, 1, 2, 2, 2, 2 };
    double value = double(byteCount) / base;
    int unit = 0;
    // Index 5 is the last unit, so larger values stay in EB. With base 1000, 1500000 becomes 1500,
    // then 1.5 with unit 1: "1.5 MB".
    while (std::fabs(value) >= base && unit < 5) {
        value /= base;
        ++unit;
    }
    QString number = locale.toString(value, 'f', fractionDigits[unit]);
    // Trailing zeros of the fraction go ("1.50" -> "1.5", "3.0" -> "3").
    if (fractionDigits[unit] > 0) {
        // Runs only when there is a fraction, so the zeros of "500 KB" stay; the decimal point
        // stops the loop, and "300.00" ends as "300".
        while (number.endsWith(locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(locale.decimalPoint()))
            number.chop(QString(locale.decimalPoint()).size());
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString QMByteCountFormatter::stringForObjectValue(const QVariant& value) const
{
    bool isNumber = false;
    const qlonglong count = value.toLongLong(&isNumber);
    // A text such as "12" would convert to a number, so strings are refused by their type.
    if (!isNumber || value.typeId() == QMetaType::QString)
        return {};
    return stringFromByteCount(count, m_countStyle);
}
