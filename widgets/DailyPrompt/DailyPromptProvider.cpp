// The Daily Prompt widget's data: three days' prompt schedules newest first, in half-hourly
// timeline entries until midnight.
#include "widgets/DailyPrompt/DailyPromptProvider.h"

#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Answers requests for a placeholder, a snapshot or a timeline from two injected functions, one
// giving the store's context and one the time. Snapshot and timeline share one fetch, which asks
// for the context anew each time and gives an empty list without one.
DailyPromptProvider::DailyPromptProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock)
    : m_contextProvider(std::move(contextProvider))
    , m_clock(std::move(clock))
{
}

DailyPromptEntry DailyPromptProvider::placeholder(const QMWidgetContext&) const
{
    return { m_clock(), {} };
}

void DailyPromptProvider::getSnapshot(
    const QMWidgetContext&, std::function<void(const DailyPromptEntry&)> completion) const
{
    completion({ m_clock(), fetchSchedules() });
}

void DailyPromptProvider::getTimeline(
    const QMWidgetContext&, std::function<void(const QMTimeline<DailyPromptEntry>&)> completion) const
{
    QMTimeline<DailyPromptEntry> timeline;
    // The fetch reads the clock itself, so an entry holds the schedules as of the building, not as
    // of its own date.
    for (const QDateTime& date : QMHalfHoursUntilTomorrow(m_clock()))
        timeline.entries.append({ date, fetchSchedules() });
    timeline.policy = QMTimelineReloadPolicy::atEnd();
    completion(timeline);
}

QList<QMPromptSchedule*> DailyPromptProvider::fetchSchedules() const
{
    platform::ManagedObjectContext* context = m_contextProvider ? m_contextProvider() : nullptr;
    if (!context)
        return {};
    QList<QMPromptSchedule*> schedules;
    const QDateTime now = m_clock();
    // The block has finished when this returns, so it may fill the local list by reference.
    context->performAndWait([&] { schedules = QMPromptSchedule::recentSchedules(scheduleCount, *context, now); });
    return schedules;
}
