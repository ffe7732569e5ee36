// One quick-entry editing period: whether a reminder opened it and how long it lasted.
#include "QMXKit/QuickEntry/QMXQuickEntryEditingStatistics.h"

#include "core/foundation/Scheduling/QMClock.h"

QMXQuickEntryEditingStatistics::QMXQuickEntryEditingStatistics(bool createdFromReminder, std::function<QDateTime()> now)
    : fromReminder(createdFromReminder)
    , m_now(now ? std::move(now) : std::function<QDateTime()>([] { return QMClock::currentDateUtc(); }))
{
    startDate = m_now();
}

double QMXQuickEntryEditingStatistics::editingDuration() const
{
    return double(startDate.msecsTo(m_now())) / 1000.0;
}
