// Throttled saving of contexts (see QMContextSaving.h).

#include "core/model/Store/QMContextSaving.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMBackgroundTask.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/foundation/Process/CallStack.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QElapsedTimer>
#include <QStringList>

#include <memory>
#include <mutex>

using platform::ManagedObjectContext;

namespace {

// Lives in the context's user information as long as the context does.
struct SaveThrottleHolder {
    std::shared_ptr<QMBlockThrottle> throttle;
};

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<SaveThrottleHolder>)
Q_DECLARE_METATYPE(std::shared_ptr<QMBackgroundTask>)

namespace {

constexpr double defaultThrottledSaveInterval = 1.0;

// Whether the root context's coordinator is still there and has a store;
// pinned while it is asked, so a coordinator going away meanwhile waits.
bool hasStore(ManagedObjectContext& context)
{
    ManagedObjectContext* root = &context;
    while (root->parentContext())
        root = root->parentContext();
    const platform::PersistentStoreCoordinator::WeakRef::Pin coordinator = root->persistentStoreCoordinatorRef().lock();
    return coordinator && !coordinator->persistentStores().isEmpty();
}

void endStoredTask(QVariantMap& userInfo)
{
    const QVariant stored = userInfo.take(QMSaveThrottleBackgroundTaskKey);
    if (auto task = stored.value<std::shared_ptr<QMBackgroundTask>>())
        task->endTask();
}

void performThrottledSave(ManagedObjectContext& context)
{
    std::shared_ptr<QMBackgroundTask> task
        = context.userInfo().value(QMSaveThrottleBackgroundTaskKey).value<std::shared_ptr<QMBackgroundTask>>();
    context.userInfo().remove(QMSaveThrottleKeepAliveKey);
    context.userInfo().remove(QMSaveThrottleBackgroundTaskKey);
    // A context kept alive by this block may have outlived its store; one
    // going away from here on fails the save, which pins it while writing.
    if (hasStore(context)) {
        QElapsedTimer clock;
        clock.start();
        const QMStatus saved = context.save();
        if (!saved)
            QMLogError("Unable to perform throttled save: %@", saved.error().description());
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (seconds > 0.5)
            QMLogWarn("THROTTLED CONTEXT SAVED FINISHED IN %f secs.", seconds);
    }
    if (task)
        task->endTask();
}

std::shared_ptr<SaveThrottleHolder> throttleHolder(ManagedObjectContext& context)
{
    QVariantMap& userInfo = context.userInfo();
    auto holder = userInfo.value(QMSaveThrottleKey).value<std::shared_ptr<SaveThrottleHolder>>();
    if (holder)
        return holder;
    holder = std::make_shared<SaveThrottleHolder>();
    holder->throttle = QMBlockThrottle::create(platform::DispatchQueue::global(platform::QualityOfService::Default),
        defaultThrottledSaveInterval, [ref = context.weakRef()] {
            // A context that went away has nothing to save. The save is
            // queued, not waited for: waiting while holding the context
            // would deadlock with its owner destroying it on its own queue.
            // The queued block finds the context again, or is dropped with it.
            const ManagedObjectContext::WeakRef::Lock target = ref.lock();
            if (!target)
                return;
            target->perform([ref] {
                if (const ManagedObjectContext::WeakRef::Lock live = ref.lock())
                    performThrottledSave(*live);
            });
        });
    userInfo.insert(QMSaveThrottleKey, QVariant::fromValue(holder));
    return holder;
}

} // namespace

std::shared_ptr<QMBlockThrottle> getOrCreateSaveThrottle(ManagedObjectContext& context)
{
    return throttleHolder(context)->throttle;
}

double throttledSaveInterval(ManagedObjectContext& context)
{
    return getOrCreateSaveThrottle(context)->timeInterval();
}

void setThrottledSaveInterval(ManagedObjectContext& context, double seconds)
{
    getOrCreateSaveThrottle(context)->setTimeInterval(seconds);
}

void saveThrottled(ManagedObjectContext& context)
{
    if (!hasStore(context))
        return;
    // Saving such a context fails on the first conflict; worth a trace of
    // who asked, but the save still goes ahead.
    if (context.mergePolicy() == platform::MergePolicy::None)
        QMLogError(
            "Merge policy is nil. This is likely to crash. %@", platform::callStackSymbols().join(QLatin1Char('\n')));
    if (isTestingProcess()) {
        saveIfPossible(context);
        return;
    }
    QVariantMap& userInfo = context.userInfo();
    if (!userInfo.contains(QMSaveThrottleBackgroundTaskKey))
        userInfo.insert(QMSaveThrottleBackgroundTaskKey,
            QVariant::fromValue(QMBackgroundTask::beginBackgroundTask(QMThrottledSaveTaskName)));
    userInfo.insert(QMSaveThrottleKeepAliveKey, QVariant::fromValue(static_cast<void*>(&context)));
    getOrCreateSaveThrottle(context)->scheduleWork();
}

void cancelThrottledSave(ManagedObjectContext& context)
{
    QVariantMap& userInfo = context.userInfo();
    if (auto holder = userInfo.value(QMSaveThrottleKey).value<std::shared_ptr<SaveThrottleHolder>>())
        holder->throttle->cancelScheduledWork();
    userInfo.remove(QMSaveThrottleKeepAliveKey);
    endStoredTask(userInfo);
}
