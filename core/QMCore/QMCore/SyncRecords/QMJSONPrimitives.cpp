/*
 * Converts between the wire forms of dates and QDateTime: millisecond counts, and ISO 8601 text
 * with milliseconds and a zone. Text is read in two stages: a pattern settles the shape, then
 * QMJSONDateFromMatch checks the field ranges and applies the offset. Dates come back in UTC, and
 * unusable input comes back as an empty optional.
 */
#include "QMCore/SyncRecords/QMJSONPrimitives.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

std::optional<QDateTime> QMJSONDateFromMilliseconds(double milliseconds)
{
    // The upper bound is 2^63, which a qint64 cannot hold, so it is excluded while -2^63 is
    // allowed. Casting a double outside that range would be undefined behaviour.
    if (!std::isfinite(milliseconds) || milliseconds < -9223372036854775808.0 || milliseconds >= 9223372036854775808.0)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::trunc(milliseconds)), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> QMJSONDateFromMatch(const QRegularExpressionMatch& match)
{
    auto number = [&](int group) { return match.captured(group).toInt(); };
    // Cuts or pads to exactly three digits, so "5" becomes 500 ms and "123456" becomes 123 ms.
    QString fraction = match.captured(7).left(3);
    while (fraction.size() < 3)
        fraction += QLatin1Char('0');
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.capturedLength(8) > 0) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    // The fields are local to the written zone, so the offset is subtracted: 07:08 at +0130 is
    // 5400 seconds ahead and gives 05:38 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

std::optional<QDateTime> QMJSONParseISO8601WithZ(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})(?:Z|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QMJSONDateFromMatch(match);
}

QString QMJSONFormatISO8601WithZ(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
}
