// The next time of a version-1 reminder interval, always strictly after the asked date.
#include "QMXKit/Reminders/ReminderCalculator.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QTimeZone>

namespace {

// A unit's step in the calendar's arithmetic: the unit moved and how many of
// it one step of the classic unit is.
struct UnitStep {
    // The unit handed to the calendar's date arithmetic, which can differ from the interval's own
    // unit: a quarter is moved in months.
    QMCalendarUnit unit;
    // Multiplies the count before the calendar moves: 2 quarters become 2 * 3 = 6 months.
    qint64 factor = 1;
    qint64 approximateSeconds = 0; // for a first guess of whole units
};

std::optional<UnitStep> stepForUnit(unsigned long unit)
{
    // Era, zero and any unknown value end in the default case, and firstReminderForInterval then
    // gives no date. The seconds are averages used only for a first guess, so they need not fit a
    // particular month or year.
    switch (unit) {
    case QMXCalendarUnitYear:
        return UnitStep { QMCalendarUnit::year, 1, 31556952 };
    case QMXCalendarUnitQuarter:
        return UnitStep { QMCalendarUnit::month, 3, 7889238 };
    case QMXCalendarUnitMonth:
        return UnitStep { QMCalendarUnit::month, 1, 2629746 };
    case QMXCalendarUnitWeek:
    case QMXCalendarUnitWeekdayOrdinal:
    case QMXCalendarUnitWeekOfMonth:
    case QMXCalendarUnitWeekOfYear:
        return UnitStep { QMCalendarUnit::weekOfYear, 1, 604800 };
    case QMXCalendarUnitDay:
    case QMXCalendarUnitWeekday:
        return UnitStep { QMCalendarUnit::day, 1, 86400 };
    case QMXCalendarUnitHour:
        return UnitStep { QMCalendarUnit::hour, 1, 3600 };
    case QMXCalendarUnitMinute:
        return UnitStep { QMCalendarUnit::minute, 1, 60 };
    case QMXCalendarUnitSecond:
        return UnitStep { QMCalendarUnit::second, 1, 1 };
    default:
        return std::nullopt;
    }
}

// Callers pass the total count from a fixed date instead of adding step to step. Monthly from 31
// January thus gives 29 February and then 31 March; chained steps would stay on the 29th.
std::optional<QDateTime> adding(const QMCalendar& calendar, const UnitStep& step, qint64 count, const QDateTime& date)
{
    return calendar.dateByAdding(step.unit, count * step.factor, date);
}

// The number of whole units from `from` to `to` (from <= to): the largest D
// with from + D units not after `to`.
std::optional<qint64> wholeUnitsBetween(
    const QMCalendar& calendar, const UnitStep& step, const QDateTime& from, const QDateTime& to)
{
    // The guess can be off where months or days differ in length, and the loop corrects it one
    // unit at a time. From 1 February to 1 March 2024 it is 2505600 / 2629746 = 0; one month later
    // is not after `to`, so the count becomes 1.
    qint64 count = from.secsTo(to) / step.approximateSeconds;
    // Bounds the corrections; a count that has not settled after 64 rounds gives none.
    for (int guard = 0; guard < 64; ++guard) {
        const std::optional<QDateTime> at = adding(calendar, step, count, from);
        const std::optional<QDateTime> next = adding(calendar, step, count + 1, from);
        if (!at || !next)
            return std::nullopt;
        if (*at > to)
            --count;
        else if (*next <= to)
            ++count;
        else
            return count;
    }
    return std::nullopt;
}

// The wall-clock fields of `date` as read in `calendar`.
QDateTime fieldsIn(const QMCalendar& calendar, const QDateTime& date)
{
    return date.toTimeZone(calendar.timeZone());
}

QDateTime dateInCalendar(const QMCalendar& calendar, QDate day, QTime time)
{
    return calendar.dateAtWallClock(day, time);
}

} // namespace

std::optional<QDateTime> ReminderCalculator::firstReminderForInterval(const ReminderInterval& interval)
{
    return firstReminderForInterval(interval, std::nullopt, std::nullopt);
}

// Places the base's wall-clock time in the answering calendar and returns it while it is still
// ahead. After that, hours and minutes are searched inside the asked day's window, and every other
// unit is counted from that first time.
std::optional<QDateTime> ReminderCalculator::firstReminderForInterval(
    const ReminderInterval& interval, const std::optional<QDateTime>& date, const std::optional<QMCalendar>& calendar)
{
    if (!interval.baseDate() || !interval.baseCalendar())
        return std::nullopt;
    const QDateTime after = date ? *date : QMClock::currentDateUtc();
    const QMCalendar c = calendar ? *calendar : QMCalendar::current();

    const QDateTime base = fieldsIn(*interval.baseCalendar(), *interval.baseDate());
    // The window's length is added as elapsed time, and only the resulting hour and minute are
    // used: 09:00 plus 28800 seconds ends at 17:00.
    const QDateTime windowEnd = fieldsIn(
        *interval.baseCalendar(), interval.baseDate()->addMSecs(qint64(interval.validReminderPeriod() * 1000.0)));
    const QDateTime now = fieldsIn(c, after);

    const QDateTime first = dateInCalendar(c, base.date(), base.time());
    if (first > after)
        return first;
    // Tested after the base time, so a zero interval still gives a base that lies ahead. Below
    // this point zero would be a divisor and a loop step that never advances.
    if (interval.intervalValue() == 0) {
        QMLogDebug("Cannot calculate a reminder date with a zero interval %@", interval.description());
        return std::nullopt;
    }
    const std::optional<UnitStep> step = stepForUnit(interval.calendarUnit());
    if (!step)
        return std::nullopt;
    const qint64 value = qint64(interval.intervalValue());

    if (interval.calendarUnit() == QMXCalendarUnitHour || interval.calendarUnit() == QMXCalendarUnitMinute) {
        // Repetition inside a daily window.
        const bool hasPeriod = interval.validReminderPeriod() != 0;
        // The window opens on the full minute, without the base's seconds. With no window the
        // steps count from midnight and not from the base time.
        const QTime startTime = hasPeriod ? QTime(base.time().hour(), base.time().minute()) : QTime(0, 0);
        const QDateTime start = dateInCalendar(c, now.date(), startTime);
        std::optional<QDateTime> end;
        if (hasPeriod)
            end = dateInCalendar(c, now.date(), QTime(windowEnd.time().hour(), windowEnd.time().minute()));
        else
            end = c.dateByAdding(QMCalendarUnit::day, 1, start);
        const std::optional<QDateTime> nextDay = c.dateByAdding(QMCalendarUnit::day, 1, start);
        if (!end || !nextDay)
            return std::nullopt;
        if (start > after)
            return start;
        if (!(after < *end))
            return nextDay;
        // Begins one step in, because the start itself is known not to be after the asked date.
        for (qint64 k = value;; k += value) {
            const std::optional<QDateTime> candidate = adding(c, *step, k, start);
            if (!candidate)
                return std::nullopt;
            // The window's end still counts. From 09:00 to 17:00, 2-hour steps can give 17:00,
            // while a 3-hour step to 18:00 gives the next day's 09:00.
            if (*candidate > after)
                return *candidate > *end ? *nextDay : *candidate;
        }
    }

    std::optional<qint64> units = wholeUnitsBetween(c, *step, first, after);
    if (!units)
        return std::nullopt;
    // Rounds down to a multiple of the interval. Every 3 days from 8 January, asked on 12 January
    // at the same time: 4 whole days become 3, the 11th is not after the asked date, and the next
    // round gives the 14th.
    qint64 count = value * (*units / value);
    for (;;) {
        const std::optional<QDateTime> candidate = adding(c, *step, count, first);
        if (!candidate)
            return std::nullopt;
        if (*candidate > after)
            return candidate;
        count += value;
    }
}
