// Instant helpers for entry dates and widget timelines: comparisons, wall-clock shifts, average
// dates and GMT day bounds.
#include "core/foundation/Dates/QMDateExtensions.h"

#include "core/foundation/Dates/QMTimeZoneGMT.h"

#include <QCalendar>

#include <cmath>

// Compares, shifts and breaks down instants for entry dates. Comparisons and differences go by the
// moment a QDateTime names, so two dates in different zones are equal when they mean the same
// instant. GMT day bounds and unit additions are delegated to QMCalendar, while the Gregorian
// fields come from the day shown in the zone passed in. The functions keep no state of their own
// and need no order of calls.
bool isBetween(const QDateTime& date, const QDateTime& start, const QDateTime& end)
{
    if (date < start)
        return false;
    return date <= end;
}

bool isCloseTo(const QDateTime& date, const QDateTime& other, double thresholdSeconds)
{
    // Dropping the sign makes the argument order irrelevant; with a threshold of 0 even equal
    // dates are not close.
    const double difference = std::abs(double(date.msecsTo(other)) / 1000.0);
    return difference < thresholdSeconds;
}

QDateTime preservingWallClockTime(const QDateTime& date, const QTimeZone& from, const QTimeZone& to)
{
    const int fromOffset = from.offsetFromUtc(date);
    const int toOffset = to.offsetFromUtc(date);
    if (fromOffset == toOffset)
        return date;
    // With `from` at +2 h and `to` at −5 h the shift is 7200 + 18000 = 25200 s: 10:00 in `from` is
    // 08:00 UTC, and 15:00 UTC shows 10:00 in `to`.
    return date.addSecs(fromOffset - toOffset);
}

QDateTime averageDate(const QDateTime& date, const QDateTime& anotherDate)
{
    const QDateTime& earlier = date <= anotherDate ? date : anotherDate;
    const QDateTime& later = date <= anotherDate ? anotherDate : date;
    // Integer halving rounds towards the earlier date: 3 ms apart gives earlier + 1 ms.
    return earlier.addMSecs(earlier.msecsTo(later) / 2);
}

QMDateComponents gregorianEntryComponents(const QDateTime& date, const QTimeZone& zone)
{
    const QDate local = date.toTimeZone(zone).date();
    const QCalendar gregorian(QCalendar::System::Gregorian);
    const QCalendar::YearMonthDay parts = gregorian.partsFromDate(local);
    QMDateComponents components;
    // An invalid `date` has no calendar parts, so all four fields stay unset.
    if (!parts.isValid())
        return components;
    components.day = parts.day;
    components.month = parts.month;
    // Qt's proleptic Gregorian calendar has no year 0: year −1 is 1 BC.
    if (parts.year > 0) {
        components.era = 1;
        components.year = parts.year;
    } else {
        components.era = 0;
        components.year = parts.year + 1;
    }
    return components;
}

bool isAfterOrSame(const QDateTime& date, const QDateTime& other)
{
    return date >= other;
}

QDateTime startOfGMTDay(const QDateTime& date)
{
    return QMCalendar::currentGMT().startOfDay(date);
}

QDateTime endOfGMTDay(const QDateTime& date)
{
    return QMCalendar::currentGMT().endOfDay(date);
}

std::optional<QDateTime> adding(const QDateTime& date, QMCalendarUnit unit, qint64 value, const QMCalendar& calendar)
{
    return calendar.dateByAdding(unit, value, date);
}
