// The timeline helpers: no context, the system clock, the start of tomorrow, half hours until
// midnight, and the next reload moment.
#include "widgets/QMWidgetTimeline.h"

#include "core/foundation/Scheduling/QMClock.h"

QMWidgetContextProvider QMNoWidgetContext()
{
    return []() -> platform::ManagedObjectContext* { return nullptr; };
}

QMWidgetClock QMSystemWidgetClock()
{
    return [] { return QMClock::currentDateLocal(); };
}

QDateTime QMStartOfTomorrow(const QDateTime& now, const QMCalendar& calendar)
{
    // A day after any representable moment exists in the user's calendar.
    const QDateTime tomorrow = calendar.dateByAdding(QMCalendarUnit::day, 1, now).value_or(now.addDays(1));
    return calendar.startOfDay(tomorrow);
}

QList<QDateTime> QMHalfHoursUntilTomorrow(const QDateTime& now, const QMCalendar& calendar)
{
    return calendar.datesAtInterval(now, QMCalendarUnit::minute, 30, QMStartOfTomorrow(now, calendar));
}

QDateTime QMNextHalfHourOrMidnight(const QDateTime& now, const QMCalendar& calendar)
{
    const QDateTime midnight = QMStartOfTomorrow(now, calendar);
    const QDateTime halfHour = calendar.dateByAdding(QMCalendarUnit::minute, 30, now).value_or(now.addSecs(1800));
    return halfHour < midnight ? halfHour : midnight;
}
