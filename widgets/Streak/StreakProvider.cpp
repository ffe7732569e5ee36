// The Streak widget's data: the current streak and six days, one entry built on a global queue,
// rebuilt half-hourly and at midnight.
#include "widgets/Streak/StreakProvider.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <memory>

// Builds the streak entry away from the calling thread and passes it to a completion. Snapshot and
// timeline both queue a copy of the provider, which then reads the clock and goes through the same
// entry builder; the timeline only wraps the result with its reload moment.
StreakProvider::StreakProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock)
    : m_contextProvider(std::move(contextProvider))
    , m_clock(std::move(clock))
{
}

StreakEntry StreakProvider::placeholder(const QMWidgetContext&) const
{
    return { m_clock(), 0, {} };
}

void StreakProvider::getSnapshot(const QMWidgetContext&, std::function<void(const StreakEntry&)> completion) const
{
    // The copy of the provider lets the work outlive the object it was called on.
    platform::DispatchQueue::global().async([provider = *this, completion = std::move(completion)] {
        provider.getStreakWidgetTimelineEntry(provider.m_clock(), completion);
    });
}

void StreakProvider::getTimeline(
    const QMWidgetContext&, std::function<void(const QMTimeline<StreakEntry>&)> completion) const
{
    // Fixed before queuing, so a wait on the queue does not push the reload back. A call at 23:45
    // gives midnight, not 00:15.
    const QDateTime nextUpdate = QMNextHalfHourOrMidnight(m_clock());
    platform::DispatchQueue::global().async([provider = *this, nextUpdate, completion = std::move(completion)] {
        provider.getStreakWidgetTimelineEntry(provider.m_clock(), [nextUpdate, completion](StreakEntry entry) {
            completion({ { std::move(entry) }, QMTimelineReloadPolicy::after(nextUpdate) });
        });
    });
}

void StreakProvider::getStreakWidgetTimelineEntry(
    const QDateTime& date, std::function<void(StreakEntry)> completion) const
{
    // Calling an empty std::function would throw, so a missing provider counts as no context.
    platform::ManagedObjectContext* context = m_contextProvider ? m_contextProvider() : nullptr;
    if (!context) {
        completion({ date, 0, {} });
        return;
    }
    auto calculator = std::make_shared<QMStreakCalculator>(*context);
    // The callback holds the calculator itself, keeping it alive until the streak arrives and the
    // days are generated.
    calculator->calculateStreak(std::nullopt, date, [calculator, date, completion](qint64 streak) {
        QList<StreakDay> days = calculator->generateDaysEndingInDate(date, dayCount);
        QMLogInfo("%@", QStringLiteral("Calculated streak for %1: %2").arg(date.toString(Qt::ISODate)).arg(streak));
        completion({ date, streak, std::move(days) });
    });
}
