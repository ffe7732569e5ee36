// Keeping widgets current: watching context saves and asking reloads of just the kinds a save
// changed, at most once a minute.
#include "widgets/QMWidgetManager.h"

#include "widgets/QMWidgetCenter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace {

// Turns context saves into reload requests for the widget kinds they can affect. startObserving
// builds one Pipeline per kind; its observer tests the saved objects with that kind's condition,
// and a match calls request(), which delivers at once or schedules one later firing. deliver()
// moves to the main queue and asks the widget center there. m_observers owns the pipelines and the
// callbacks hold weak references, so stopObserving can end them at any point on that path. The
// process-wide manager lives apart, in a slot guarded by this mutex.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold sharedMutex() while they read or replace the slot; the reference itself gives no
// protection.
std::shared_ptr<QMWidgetManager>& sharedSlot()
{
    static std::shared_ptr<QMWidgetManager> manager;
    return manager;
}

// Whether the save touched an entry that passes `relevant`: a deleted entry
// always does (it has left its context; only its ID remains), a live one is
// read in the saving context. Stops at the first match, so a large save
// costs little for the kinds that take any entry.
bool anyEntrySaved(const platform::Notification& notification, const std::function<bool(QMEntry&)>& relevant)
{
    platform::ManagedObjectContext* context = managedObjectContext(notification);
    const auto isEntry = [context](const platform::ManagedObjectID& id) {
        return QMEntityIsKindOf(context, id.entityName(), QMEntry::entityName());
    };
    for (const platform::ManagedObjectID& id : deletedObjectIDs(notification)) {
        if (isEntry(id))
            return true;
    }
    for (const QList<platform::ManagedObjectID>& ids :
        { insertedObjectIDs(notification), updatedObjectIDs(notification), refreshedObjectIDs(notification) }) {
        for (const platform::ManagedObjectID& id : ids) {
            if (!isEntry(id))
                continue;
            // An empty `relevant` means that any entry will do. It has to be tested before the
            // call below, since calling an empty std::function throws.
            if (!relevant)
                return true;
            // An ID that yields no QMEntry here is passed over, and the search goes on with the
            // next one.
            auto* entry = context ? dynamic_cast<QMEntry*>(context->objectRegisteredForID(id)) : nullptr;
            if (entry && relevant(*entry))
                return true;
        }
    }
    return false;
}

bool anyPromptScheduleSaved(const platform::Notification& notification)
{
    return !managedObjectIDsOfEntity(notification, QMPromptSchedule::entityName()).isEmpty();
}

} // namespace

// One pipeline's subscription and throttle: a qualifying save fires at once
// when the pipeline has not fired for an interval; later ones fold into one
// firing an interval after the previous one. Firings run on the main queue.
struct QMWidgetManager::Pipeline : std::enable_shared_from_this<Pipeline> {
    std::shared_ptr<QMClock> clock;
    std::function<void()> fire;
    platform::ObserverToken token;

    // Guards the three fields below. They are used from the saving thread, the clock's callback,
    // the main queue and the thread that cancels.
    std::mutex mutex;
    bool cancelled = false;
    // True from the scheduling of a delayed firing until its callback runs; requests made
    // meanwhile are covered by that firing.
    bool pending = false;
    // Empty until the first firing, which lets the first request through at once. Monotonic time
    // keeps a change of the wall clock from stretching or cutting the interval.
    std::optional<QMClock::TimePoint> lastFiring;

    void request()
    {
        const auto interval = std::chrono::milliseconds(qint64(QMWidgetManager::reloadInterval * 1000));
        const QMClock::TimePoint now = clock->monotonicNow();
        std::unique_lock lock(mutex);
        if (cancelled || pending)
            return;
        // With a firing at 0 s, a save at 20 s schedules one for 60 s and a save at 45 s joins it.
        // After that firing, a save at 70 s waits until 120 s.
        if (!lastFiring || now - *lastFiring >= interval) {
            lastFiring = now;
            // The mutex is not recursive, and both the main-queue block and the clock's callback
            // take it, so it is released before either is set going.
            lock.unlock();
            deliver();
            return;
        }
        pending = true;
        const QMClock::TimePoint due = *lastFiring + interval;
        lock.unlock();
        // The weak reference keeps a waiting timer from holding a pipeline that stopObserving has
        // already let go.
        clock->schedule(due, [weak = weak_from_this()] {
            if (const std::shared_ptr<Pipeline> self = weak.lock()) {
                {
                    std::lock_guard guard(self->mutex);
                    if (self->cancelled)
                        return;
                    // Cleared before the delivery, so a save arriving from now on schedules a
                    // firing of its own instead of being swallowed by this one.
                    self->pending = false;
                    // Takes the actual time, not the due time: a firing due at 60 s that runs at
                    // 63 s moves the next one to 123 s at the earliest.
                    self->lastFiring = self->clock->monotonicNow();
                }
                self->deliver();
            }
        });
    }

    void deliver()
    {
        platform::DispatchQueue::main().async([weak = weak_from_this()] {
            const std::shared_ptr<Pipeline> self = weak.lock();
            if (!self)
                return;
            {
                // Checked again because cancel() may have run after this block was queued.
                std::lock_guard guard(self->mutex);
                if (self->cancelled)
                    return;
            }
            // Called without the lock, so whatever it sets off may call request() or cancel() on
            // this pipeline without a deadlock.
            self->fire();
        });
    }

    void cancel()
    {
        token.reset();
        std::lock_guard guard(mutex);
        // Stops the timers and main-queue blocks already on their way, which giving up the
        // subscription does not recall.
        cancelled = true;
    }
};

QMWidgetManager::QMWidgetManager()
    : QMWidgetManager(Dependencies {})
{
}

QMWidgetManager::QMWidgetManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    // The defaults are filled in once here, so the other methods use the dependencies without
    // testing them.
    if (!m_dependencies.widgetCenter)
        m_dependencies.widgetCenter = QMWidgetCenter::sessionBus();
    if (!m_dependencies.clock)
        m_dependencies.clock = QMClock::system();
    // Held as a plain pointer and not owned: a center passed in must still exist whenever
    // startObserving is called.
    if (!m_dependencies.notificationCenter)
        m_dependencies.notificationCenter = &platform::NotificationCenter::defaultCenter();
    if (!m_dependencies.timeZone)
        m_dependencies.timeZone = [] { return QTimeZone::systemTimeZone(); };
}

QMWidgetManager::~QMWidgetManager()
{
    stopObserving();
}

std::shared_ptr<QMWidgetManager> QMWidgetManager::shared()
{
    std::lock_guard lock(sharedMutex());
    if (sharedSlot())
        return sharedSlot();
    platform::sharedObjectMissing("QMWidgetManager::shared()");
    // Created once and never deleted, so it outlasts static destruction. It is not put in the
    // slot, so a manager installed later takes over from the next call.
    static const auto* fallback = new std::shared_ptr<QMWidgetManager>(std::make_shared<QMWidgetManager>());
    return *fallback;
}

void QMWidgetManager::setShared(std::shared_ptr<QMWidgetManager> manager)
{
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(manager);
}

void QMWidgetManager::startSharedObservingOnce()
{
    static std::once_flag started;
    // Whichever manager is shared at the first call is the one started; calling again after
    // setShared does not start its replacement.
    std::call_once(started, [] { shared()->startObserving(); });
}

void QMWidgetManager::startObserving()
{
    // The conditions run on saving threads, so they capture copies of the clock and the zone
    // function rather than the manager.
    const std::shared_ptr<QMClock> clock = m_dependencies.clock;
    const std::function<QTimeZone()> timeZone = m_dependencies.timeZone;

    using Condition = std::function<bool(const platform::Notification&)>;
    // `logText` is kept as a bare pointer until the firing, so it must be a string literal or live
    // as long.
    const auto subscribe = [&](QMWidgetKind kind, const char* logText, Condition condition) {
        auto pipeline = std::make_shared<Pipeline>();
        std::weak_ptr<Pipeline> weakPipeline = pipeline;
        pipeline->clock = clock;
        pipeline->fire = [center = m_dependencies.widgetCenter, kind, logText] {
            QMLogInfo("%@", QString::fromUtf8(logText));
            center->reloadTimelines(rawValue(kind));
        };
        pipeline->token
            = m_dependencies.notificationCenter->addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr,
                {}, [weakPipeline, condition = std::move(condition)](const platform::Notification& notification) {
                    // The strong reference keeps the pipeline alive through the condition and the
                    // request, even if stopObserving clears the list meanwhile.
                    const std::shared_ptr<Pipeline> alive = weakPipeline.lock();
                    if (alive && condition(notification))
                        alive->request();
                });
        m_observers.push_back(std::move(pipeline));
    };

    subscribe(QMWidgetKind::dailyPrompt, "Reloading daily prompt widget timelines.",
        [](const platform::Notification& n) { return anyEntrySaved(n, {}) || anyPromptScheduleSaved(n); });
    subscribe(QMWidgetKind::streak, "Reloading streak widget timelines.",
        [](const platform::Notification& n) { return anyEntrySaved(n, {}); });
    subscribe(
        QMWidgetKind::today, "Reloading today widget timelines.", [clock, timeZone](const platform::Notification& n) {
            // Asked for at each save, so midnight and a change of time zone both take effect
            // without subscribing again.
            const QTimeZone zone = timeZone();
            const QDate today = clock->now().toTimeZone(zone).date();
            return anyEntrySaved(n, [&](QMEntry& entry) {
                const QDateTime created = entry.creationDate();
                return entry.isDeleted() || !created.isValid() || created.toTimeZone(zone).date() == today;
            });
        });
    subscribe(QMWidgetKind::onThisDay, "Reloading on this day widget timelines.",
        [clock, timeZone](const platform::Notification& n) {
            // The local day: an evening save west of GMT belongs to the
            // day the user sees, not to GMT's next one.
            const QDate today = clock->now().toTimeZone(timeZone()).date();
            return anyEntrySaved(n, [&](QMEntry& entry) {
                if (entry.isDeleted() || !entry.creationDate().isValid())
                    return true;
                // The year is left out: on 10 May 2024 an entry stored for 10 May 2019 matches,
                // and so does one written today.
                return entry.gregorianDayValue() == today.day() && entry.gregorianMonthValue() == today.month();
            });
        });
}

void QMWidgetManager::stopObserving()
{
    // Releasing alone would not be enough: a callback may hold a pipeline at this moment, and only
    // the cancelled flag stops it from firing.
    for (const std::shared_ptr<Pipeline>& pipeline : m_observers)
        pipeline->cancel();
    m_observers.clear();
}

void QMWidgetManager::reloadAllWidgets()
{
    m_dependencies.widgetCenter->reloadAllTimelines();
}

void QMWidgetManager::reload(QMWidgetKind kind)
{
    // Goes straight to the center, past the throttles: it neither waits for an interval nor starts
    // one.
    m_dependencies.widgetCenter->reloadTimelines(rawValue(kind));
}
