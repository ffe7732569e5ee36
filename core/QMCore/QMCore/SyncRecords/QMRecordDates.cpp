/*
 * Formats and parses the two date texts of the sync records, one with milliseconds and a numeric
 * offset, one that stops at the minute. Each parser matches an anchored pattern, turns the groups
 * into numbers and hands them to recordDateFromFields, which checks the ranges and converts to
 * UTC. contentfulDate tries both parsers in turn.
 */
#include "QMCore/SyncRecords/QMRecordDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

std::optional<QDateTime> recordDateFromFields(
    int year, int month, int day, int hour, int minute, int second, int millisecond, int offsetSeconds)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // An offset that passes the 23:59 check can still lie beyond what QTimeZone accepts; the date
    // is then invalid and is refused here.
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

} // namespace

namespace QMRecordDates {

QString iso8601WithZString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
}

std::optional<QDateTime> iso8601WithZDate(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto field = [&](int index) { return match.captured(index).toInt(); };
    const int offsetHours = field(9);
    const int offsetMinutes = field(10);
    if (offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // The sign applies to hours and minutes together: -0330 gives -(3 * 3600 + 30 * 60) = -12600
    // seconds.
    const int sign = match.captured(8) == QLatin1String("-") ? -1 : 1;
    return recordDateFromFields(field(1), field(2), field(3), field(4), field(5), field(6), field(7),
        sign * (offsetHours * 3600 + offsetMinutes * 60));
}

QString hoursMinutesString(const QDateTime& date)
{
    // Seconds are dropped, not rounded: 07:08:59 is written as 07:08 and reads back as 07:08:00.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

std::optional<QDateTime> hoursMinutesDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto field = [&](int index) { return match.captured(index).toInt(); };
    // The text carries no zone, so it is read as UTC with zero seconds, matching what
    // hoursMinutesString writes.
    return recordDateFromFields(field(1), field(2), field(3), field(4), field(5), 0, 0, 0);
}

std::optional<QDateTime> contentfulDate(const QString& text)
{
    // The patterns have different lengths and are anchored, so a text that one reads is never read
    // by the other.
    if (std::optional<QDateTime> date = iso8601WithZDate(text))
        return date;
    return hoursMinutesDate(text);
}

QString contentfulDateError(const QString& text) { return QStringLiteral("Cannot decode date string ") + text; }

} // namespace QMRecordDates
