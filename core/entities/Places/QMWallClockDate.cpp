// A moment with the zone it was lived in: its wall-clock reading, dates in zones, components,
// equality and order.
#include "core/entities/Places/QMWallClockDate.h"

#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Dates/QMTimeZoneGMT.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCalendar>

#include <algorithm>
#include <limits>

// Keeps a moment together with its time zone and answers questions about the clock reading seen
// there. The reading is held as milliseconds, as if the local clock showed GMT; components, day
// equality and order all derive from that number. dateIn goes the other way, finding the moment at
// which another zone's clock shows the same reading. A default-constructed value is the current
// moment in the system's zone.
QMWallClockDate::QMWallClockDate()
    : QMWallClockDate(QMClock::currentDateUtc(), QTimeZone::systemTimeZone())
{
}

qint64 QMWallClockDate::wallClockMSecs() const
{
    // The lowest number stands for an invalid date, so in compareWallClockDate it sorts before
    // valid dates and equals another invalid one.
    if (!m_internalDate.isValid())
        return std::numeric_limits<qint64>::min();
    // Not a real instant unless the offset is 0: 12:00 UTC in a zone at +3600 seconds gives the
    // milliseconds of 13:00.
    return m_internalDate.toMSecsSinceEpoch() + qint64(m_internalTimeZone.offsetFromUtc(m_internalDate)) * 1000;
}

QDateTime QMWallClockDate::wallClockDate() const
{
    if (!m_internalDate.isValid())
        return {};
    // With GMT attached, date() and time() return the reading without shifting it a second time.
    return QDateTime::fromMSecsSinceEpoch(wallClockMSecs(), QMTimeZone::gmt());
}

QDateTime QMWallClockDate::dateIn(const QTimeZone& timeZone) const
{
    if (!m_internalDate.isValid())
        return {};
    const qint64 reading = wallClockMSecs();
    const auto atOffset
        = [&](int offset) { return QDateTime::fromMSecsSinceEpoch(reading - qint64(offset) * 1000, QTimeZone::utc()); };
    // The zone's offset at the stored moment answers unless a transition of
    // the zone lies between the stored moment and the answer.
    const int stored = timeZone.offsetFromUtc(m_internalDate);
    const QDateTime first = atOffset(stored);
    const int atFirst = timeZone.offsetFromUtc(first);
    // The guess is right when the zone really has that offset at the resulting moment. In an
    // autumn hour that occurs twice, this keeps the offset valid at the stored moment if it fits.
    if (atFirst == stored)
        return first;
    // For 02:30 in a gap from -5 h to -4 h at 07:00 UTC, with -5 h stored, first is 07:30 UTC,
    // where -4 h applies. second is then 06:30 UTC, where -5 h applies, so neither fits; the last
    // return picks -5 h, and the clock shows 03:30.
    const QDateTime second = atOffset(atFirst);
    if (timeZone.offsetFromUtc(second) == atFirst)
        return second;
    // No moment shows the reading (a spring-forward gap): the offset from
    // before the gap, the smaller one, moves the reading past it.
    return atOffset(std::min(stored, atFirst));
}

QDateTime QMWallClockDate::dateInLocalTimeZone() const
{
    return dateIn(QTimeZone::systemTimeZone());
}

QMWallClockDateComponents QMWallClockDate::dateComponents(
    QMWallClockComponents components, const QMCalendar& calendar) const
{
    QMWallClockDateComponents result;
    const QDateTime reading = wallClockDate();
    if (!reading.isValid())
        return result;
    const QDate day = reading.date();
    const QTime time = reading.time();
    const QCalendar::YearMonthDay parts = QCalendar(calendar.identifier()).partsFromDate(day);
    // If the calendar cannot express the day, the date fields keep their defaults while time and
    // weekday are still filled in.
    if (parts.isValid()) {
        // The calendar systems have no year zero: year -1 is the first year
        // of the earlier era.
        if (components.testFlag(QMWallClockComponent::era))
            result.era = parts.year > 0 ? 1 : 0;
        // The sign moves into era: year -1 becomes year 1 of era 0.
        if (components.testFlag(QMWallClockComponent::year))
            result.year = parts.year > 0 ? parts.year : -parts.year;
        if (components.testFlag(QMWallClockComponent::month))
            result.month = parts.month;
        if (components.testFlag(QMWallClockComponent::day))
            result.day = parts.day;
    }
    if (components.testFlag(QMWallClockComponent::hour))
        result.hour = time.hour();
    if (components.testFlag(QMWallClockComponent::minute))
        result.minute = time.minute();
    if (components.testFlag(QMWallClockComponent::second))
        result.second = time.second();
    if (components.testFlag(QMWallClockComponent::weekday))
        result.weekday = day.dayOfWeek() % 7 + 1; // Monday 1 ... Sunday 7 -> Sunday 1 ... Saturday 7
    // QTime resolves only milliseconds, so the result is a multiple of 1000000: 250 ms gives
    // 250000000.
    if (components.testFlag(QMWallClockComponent::nanosecond))
        result.nanosecond = qint64(time.msec()) * 1000000;
    return result;
}

QMWallClockDateComponents QMWallClockDate::dateComponentsForUnits(unsigned units, const QMCalendar& calendar) const
{
    // The bits are taken over untranslated, so callers must pass the values of
    // QMWallClockComponent.
    return dateComponents(QMWallClockComponents::fromInt(int(units)), calendar);
}

QMDateComponents QMWallClockDate::dateComponents(const QMCalendar& calendar) const
{
    const QMWallClockDateComponents parts = dateComponents(QMWallClockComponent::era | QMWallClockComponent::year
            | QMWallClockComponent::month | QMWallClockComponent::day,
        calendar);
    return { parts.era, parts.year, parts.month, parts.day };
}

bool QMWallClockDate::isSameDayAsDate(const QMWallClockDate& other) const
{
    const QDateTime mine = wallClockDate();
    const QDateTime theirs = other.wallClockDate();
    // Two invalid dates are not the same day, although compareWallClockDate calls them equal.
    return mine.isValid() && theirs.isValid() && mine.date() == theirs.date();
}

int QMWallClockDate::compareWallClockDate(const QMWallClockDate& other) const
{
    const qint64 mine = wallClockMSecs();
    const qint64 theirs = other.wallClockMSecs();
    // Readings are compared, not instants: 09:00 in two different zones gives 0 even though the
    // moments are hours apart.
    if (theirs < mine)
        return 1;
    return mine == theirs ? 0 : -1;
}

QString QMWallClockDate::description() const
{
    const QMDateFormatter formatter(
        QStringLiteral("y-MM-dd HH:mm:SS ZZ"), QStringLiteral("en_US_POSIX"), m_internalTimeZone);
    return formatter.stringFromDate(m_internalDate);
}
