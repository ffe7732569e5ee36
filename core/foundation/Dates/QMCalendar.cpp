// Day arithmetic in a calendar's own zone: current calendars, local dates, day starts and ends,
// additions and bounding moments.
#include "core/foundation/Dates/QMCalendar.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/foundation/Dates/QMTimeZoneGMT.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <limits>

// Does date arithmetic on the local days of one time zone, with GMT standing in when the given
// zone is invalid. An instant is converted to the zone, its date or wall-clock reading is worked
// on, and the result is turned back into an instant, which is where clock changes are handled. Day
// bounds feed the end of day and midday, and stepping through dates repeats the single addition.
// Additions and bounds return nothing on invalid input, while the methods built on the bounds
// return the date they were given.
QMCalendar::QMCalendar(QCalendar::System system, QLocale locale, QTimeZone timeZone)
    : m_system(system)
    , m_locale(std::move(locale))
    , m_timeZone(timeZone.isValid() ? std::move(timeZone) : QMTimeZone::gmt())
{
}

QMCalendar QMCalendar::current()
{
    // The calendar system is Gregorian whatever the system locale is; only locale and zone come
    // from the system.
    return QMCalendar(QCalendar::System::Gregorian, QLocale::system(), QTimeZone::systemTimeZone());
}

QMCalendar QMCalendar::currentGMT()
{
    QMCalendar calendar = current();
    calendar.setTimeZone(QMTimeZone::gmt());
    return calendar;
}

QDate QMCalendar::localDate(const QDateTime& date) const
{
    return date.toTimeZone(m_timeZone).date();
}

QDateTime QMCalendar::startOfDay(const QDateTime& date) const
{
    // Gives the day's first existing moment, which is later than 00:00 where a clock change skips
    // midnight.
    return localDate(date).startOfDay(m_timeZone);
}

QDateTime QMCalendar::dateAtWallClock(QDate day, QTime time) const
{
    // UTC has no skipped times, so an invalid reading here means that the day or the time itself
    // is invalid.
    const QDateTime reading(day, time, Qt::UTC);
    if (!reading.isValid())
        return {};
    // The reading as if it were UTC; the zone's offset a day either side
    // tells the candidates: one instant, two in an overlap, none in a gap.
    const qint64 readingMSecs = reading.toMSecsSinceEpoch();
    // Take a zone going from +1 to +2 hours at 02:00 and a reading of 02:30. The offsets give
    // 01:30 and 00:30 UTC, but the zone is at +2 and +1 at those instants, so neither matches and
    // the fallback returns 01:30 UTC, shown as 03:30.
    const int offsetBefore = m_timeZone.offsetFromUtc(reading.addDays(-1));
    const int offsetAfter = m_timeZone.offsetFromUtc(reading.addDays(1));
    std::optional<QDateTime> earliest;
    for (const int offset : { offsetBefore, offsetAfter }) {
        const QDateTime candidate = QDateTime::fromMSecsSinceEpoch(readingMSecs - qint64(offset) * 1000, m_timeZone);
        // A candidate counts only if the zone really uses that offset at that instant. When clocks
        // go back both can match, and the earlier instant wins.
        if (m_timeZone.offsetFromUtc(candidate) == offset && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return *earliest;
    // Skipped: read with the offset before the jump, the clock shows the
    // time as far past the jump as the reading was.
    return QDateTime::fromMSecsSinceEpoch(readingMSecs - qint64(offsetBefore) * 1000, m_timeZone);
}

// Years, months, weeks and days keep the wall-clock time, while hours, minutes and seconds add
// elapsed time. Across a 23-hour day, adding one day moves 23 hours ahead, but adding 24 hours
// lands one hour later on the clock.
std::optional<QDateTime> QMCalendar::dateByAdding(QMCalendarUnit unit, qint64 value, const QDateTime& date) const
{
    if (!date.isValid())
        return std::nullopt;
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    const auto wallClock = [&](auto&& moveDate) -> std::optional<QDateTime> {
        const QDateTime local = date.toTimeZone(m_timeZone);
        const QDate moved = moveDate(local.date());
        if (!moved.isValid())
            return std::nullopt;
        const QDateTime result = dateAtWallClock(moved, local.time());
        if (!result.isValid())
            return std::nullopt;
        return result;
    };
    const auto elapsed = [&](qint64 secondsPerUnit) -> std::optional<QDateTime> {
        // Dividing the limits avoids overflow in the multiplication below and leaves room for the
        // seconds as milliseconds. For hours the bound is 2562047788015 in either direction.
        if (value > std::numeric_limits<qint64>::max() / 1000 / secondsPerUnit
            || value < std::numeric_limits<qint64>::min() / 1000 / secondsPerUnit)
            return std::nullopt;
        const QDateTime result = date.addSecs(value * secondsPerUnit);
        if (!result.isValid())
            return std::nullopt;
        return result;
    };
    const QCalendar calendar(m_system);
    switch (unit) {
    case QMCalendarUnit::year:
        // addYears() and addMonths() take an int, so a larger value would be changed by the cast.
        if (value > intMax || value < -intMax)
            return std::nullopt;
        return wallClock([&](QDate d) { return d.addYears(int(value), calendar); });
    case QMCalendarUnit::month:
        if (value > intMax || value < -intMax)
            return std::nullopt;
        // A day missing from the target month becomes that month's last: January 31 plus one month
        // is February 28 or 29.
        return wallClock([&](QDate d) { return d.addMonths(int(value), calendar); });
    case QMCalendarUnit::weekOfYear:
        if (value > intMax || value < -intMax)
            return std::nullopt;
        return wallClock([&](QDate d) { return d.addDays(value * 7); });
    case QMCalendarUnit::day:
        if (value > intMax || value < -intMax)
            return std::nullopt;
        return wallClock([&](QDate d) { return d.addDays(value); });
    case QMCalendarUnit::hour:
        return elapsed(3600);
    case QMCalendarUnit::minute:
        return elapsed(60);
    case QMCalendarUnit::second:
        return elapsed(1);
    }
    return std::nullopt;
}

// The last whole second of the local day, normally 23:59:59; an invalid date comes back unchanged.
QDateTime QMCalendar::endOfDay(const QDateTime& date) const
{
    const auto bounds = boundingMoments(date);
    if (!bounds)
        return date;
    return bounds->second.addSecs(-1);
}

// The second moment is the start of the next day and so lies outside this one. Asking the zone for
// both starts gives days of 23 or 25 hours their true length.
std::optional<std::pair<QDateTime, QDateTime>> QMCalendar::boundingMoments(const QDateTime& date) const
{
    if (!date.isValid())
        return std::nullopt;
    const QDate day = localDate(date);
    const QDateTime start = day.startOfDay(m_timeZone);
    const QDate nextDay = day.addDays(1);
    if (!start.isValid() || !nextDay.isValid())
        return std::nullopt;
    const QDateTime end = nextDay.startOfDay(m_timeZone);
    if (!end.isValid())
        return std::nullopt;
    return std::make_pair(start, end);
}

// Halfway through the day in elapsed time, not necessarily 12:00. A 23-hour day has 82800 seconds,
// so the result is 41400 seconds after its start, shown as 12:30 if the clock jumped an hour
// before then.
QDateTime QMCalendar::middayForDate(const QDateTime& date) const
{
    const auto bounds = boundingMoments(date);
    if (!bounds)
        return date;
    // Whole seconds, truncated towards zero.
    const qint64 half = bounds->first.secsTo(bounds->second) / 2;
    const QDateTime midday = bounds->first.addSecs(half);
    return midday.isValid() ? midday : date;
}

// Counts both end days: Monday to Wednesday is 3, the same day is 1, and a `to` one day earlier
// gives 0.
qint64 QMCalendar::countOfDays(const QDateTime& from, const QDateTime& to) const
{
    return localDate(from).daysTo(localDate(to)) + 1;
}

// Measured between the starts of the two days, so the times of day do not matter: the same day
// gives 1.
qint64 QMCalendar::countOfHours(const QDateTime& from, const QDateTime& to) const
{
    return startOfDay(from).secsTo(startOfDay(to)) / 3600 + 1;
}

bool QMCalendar::isDateInToday(const QDateTime& date, const QDateTime& now) const
{
    return localDate(date) == localDate(now);
}

bool QMCalendar::isDateInTomorrow(const QDateTime& date, const QDateTime& now) const
{
    return localDate(date) == localDate(now).addDays(1);
}

bool QMCalendar::isDateInYesterday(const QDateTime& date, const QDateTime& now) const
{
    return localDate(date) == localDate(now).addDays(-1);
}

QString QMCalendar::daysAgoString(const QDateTime& date) const
{
    // The clock is read once, so all the comparisons use the same now.
    return daysAgoString(date, QMClock::currentDateUtc());
}

QString QMCalendar::daysAgoString(const QDateTime& date, const QDateTime& now) const
{
    // The three nearest days have fixed words; any other date gets a relative phrase, capitalised
    // for the locale.
    if (isDateInToday(date, now))
        return QMCoreLocalizedString(QStringLiteral("Today"));
    if (isDateInTomorrow(date, now))
        return QMCoreLocalizedString(QStringLiteral("Tomorrow"));
    if (isDateInYesterday(date, now))
        return QMCoreLocalizedString(QStringLiteral("Yesterday"));
    return capitalizedWords(relativeDateTimePhrase(*this, date, now), m_locale);
}

// `start` itself is not in the list, and the last date may reach or pass `till`. Daily steps from
// midnight on the 1st until noon on the 3rd give the 2nd, 3rd and 4th.
QList<QDateTime> QMCalendar::datesAtInterval(
    const QDateTime& start, QMCalendarUnit unit, qint64 value, const QDateTime& till) const
{
    QList<QDateTime> dates;
    QDateTime current = start;
    while (current < till) {
        const std::optional<QDateTime> next = dateByAdding(unit, value, current);
        // A step that does not move forward would never reach `till`.
        if (!next || *next <= current)
            break;
        dates.append(*next);
        // Each step builds on the previous result, so monthly steps from January 31 go to February
        // 28 and then March 28 in a common year.
        current = *next;
    }
    return dates;
}
