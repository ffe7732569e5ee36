// Filling printf-style localised formats ("%ld steps", "%@ + %d others") with values already
// written as text.
#include "core/entities/Places/QMFormatFilling.h"

namespace format_filling {

bool isConversionLetter(QChar c)
{
    return c == QLatin1Char('@') || QStringLiteral("diufFeEgGxXsc").contains(c);
}

} // namespace format_filling

QString fillingFormat(const QString& format, const QStringList& values)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%')) {
            result.append(format.at(i));
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        // Flags, width, precision and length letters up to the conversion.
        qsizetype end = i + 1;
        while (end < format.size() && !format_filling::isConversionLetter(format.at(end))
            && (format.at(end).isDigit() || QStringLiteral(".-+# lhqzjt").contains(format.at(end))))
            ++end;
        if (end >= format.size() || !format_filling::isConversionLetter(format.at(end))) {
            result.append(format.at(i));
            continue;
        }
        if (next < values.size())
            result.append(values.at(next));
        ++next;
        i = end;
    }
    return result;
}
