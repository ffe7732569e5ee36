#include "QMCore/Places/QMWallClockDate.h"

#include <QCalendar>

QDateTime QMWallClockDate::dateIn(const QTimeZone& timeZone) const
{
    if (!m_date.isValid())
        return {};
    return preservingWallClockTime(m_date, m_timeZone, timeZone);
}

QMDateComponents QMWallClockDate::dateComponents(const QMCalendar& calendar) const
{
    QMDateComponents components;
    if (!m_date.isValid())
        return components;
    const QDate local = m_date.toTimeZone(m_timeZone).date();
    const QCalendar system(calendar.identifier());
    const QCalendar::YearMonthDay parts = system.partsFromDate(local);
    if (!parts.isValid())
        return components;
    // The calendar systems have no year zero: year -1 is the first year of
    // the earlier era.
    components.era = parts.year > 0 ? 1 : 0;
    components.year = parts.year > 0 ? parts.year : -parts.year;
    components.month = parts.month;
    components.day = parts.day;
    return components;
}
