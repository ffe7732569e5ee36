// Visit times for the activity feed: stays as time ranges in a zone, and lengths in hours and
// minutes.
#include "core/entities/EntryContext/QMActivityFeedDurationFormatter.h"

#include <cmath>

namespace {

QString shortTime(const QDateTime& date, const QLocale& locale)
{
    return locale.toString(date.time(), QLocale::ShortFormat);
}

} // namespace

QString QMActivityFeedDurationFormatter::durationString(
    const QDateTime& arrival, const QDateTime& departure, const QTimeZone& zone, const QLocale& locale)
{
    if (!arrival.isValid() || !departure.isValid())
        return {};
    const QDateTime start = arrival.toTimeZone(zone);
    const QDateTime end = departure.toTimeZone(zone);
    QString text;
    if (start.date() == end.date()) {
        text = shortTime(start, locale) + QStringLiteral(" – ") + shortTime(end, locale);
    } else {
        text = locale.toString(start.date(), QLocale::ShortFormat) + QLatin1Char(' ') + shortTime(start, locale)
            + QStringLiteral(" – ") + locale.toString(end.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + shortTime(end, locale);
    }
    // Some locales put a narrow no-break space before the day period.
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

QString QMActivityFeedDurationFormatter::durationText(double seconds)
{
    const qint64 minutes = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) / 60 : 0;
    const qint64 hours = minutes / 60;
    if (hours == 0)
        return QStringLiteral("%1m").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes % 60);
}
