// Reporting usage events through the installed tracker gate, and the account event origin.
#include "core/model/UsageEvents/QMUsageEvents.h"

#include <mutex>
#include <utility>

namespace {

// Keeps the process-wide tracker and account origin callbacks behind one mutex and hands reported
// events to the installed tracker. Both reporting paths copy the callback under the lock and call
// it after the lock is released, so a callback may report or install again without deadlocking. A
// tracker replaced during a report can therefore still receive that one event.
struct UsageEventsSlot {
    std::mutex lock;
    QMUsageEvents::Tracker tracker;
    QMUsageEvents::OriginProvider accountOrigin;
};

// Made on first use, so an installation during another file's static
// initialisation finds it ready.
UsageEventsSlot& usageEventsSlot()
{
    static UsageEventsSlot slot;
    return slot;
}

} // namespace

QMUsageEvents::Tracker QMUsageEvents::installTracker(Tracker tracker)
{
    UsageEventsSlot& slot = usageEventsSlot();
    std::lock_guard guard(slot.lock);
    return std::exchange(slot.tracker, std::move(tracker));
}

void QMUsageEvents::trackEvent(const QString& name, const QMap<QString, QString>& properties, bool forceTracking)
{
    Tracker tracker;
    {
        UsageEventsSlot& slot = usageEventsSlot();
        std::lock_guard guard(slot.lock);
        tracker = slot.tracker;
    }
    if (!tracker)
        return;
    QMPathlogEvent event;
    event.name = name;
    // Event equality tells an absent map from an empty one, so no properties must stay absent.
    if (!properties.isEmpty())
        event.properties = properties;
    tracker(event, forceTracking);
}

void QMUsageEvents::installAccountEventOrigin(OriginProvider provider)
{
    UsageEventsSlot& slot = usageEventsSlot();
    std::lock_guard guard(slot.lock);
    slot.accountOrigin = std::move(provider);
}

QString QMUsageEvents::accountEventOrigin()
{
    OriginProvider provider;
    {
        UsageEventsSlot& slot = usageEventsSlot();
        std::lock_guard guard(slot.lock);
        provider = slot.accountOrigin;
    }
    // An installed but empty provider gives "none" as well.
    return provider ? provider() : QStringLiteral("none");
}
