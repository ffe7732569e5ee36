#pragma once
// The core's tolerant store conveniences: a failed save or count is logged
// and the caller goes on.

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

#include <functional>
#include <memory>

class QMBlockThrottle;

// Saves `context` when it has changes and its coordinator has a store. A
// failed save is logged ("Error saving data: %@") and not reported further.
// An exception thrown during the save is logged and thrown again, except in
// a testing process, where it is logged and swallowed. Call on the
// context's queue.
QMCOREMODEL_EXPORT void saveIfPossible(platform::ManagedObjectContext& context);

// Queues saveIfPossible on the context's queue and returns at once;
// `completion` (optional) runs on that queue once the save is over. Never
// reports a failure: save errors end in the log.
QMCOREMODEL_EXPORT void saveIfPossibleAsync(
    platform::ManagedObjectContext& context, std::function<void()> completion = {});

// The number of objects `request` matches; 0 after logging ("Error in
// -safeCountForFetchRequest: %@") when counting fails. Call on the
// context's queue.
QMCOREMODEL_EXPORT quint64 safeCountForFetchRequest(
    platform::ManagedObjectContext& context, const platform::FetchRequest& request);

// ---- Throttled saving ----
// Many change bursts coalesce into one save per interval (1 s unless set):
// the context's save throttle (kept in its user information) runs the save
// synchronously on the context's queue from the global default-priority
// queue, at least one interval after the previous throttled save ended.
// The throttle refers to the context weakly: a pending save of a context
// that goes away does nothing. A context must not be destroyed while its
// throttled save is running; cancelThrottledSave first.

inline const QString QMSaveThrottleKey = QStringLiteral("QM_MOCSaveThrottle");
inline const QString QMSaveThrottleKeepAliveKey = QStringLiteral("QM_MOCSaveThrottleKeepAlive");
inline const QString QMSaveThrottleBackgroundTaskKey = QStringLiteral("QM_MOCSaveThrottleBackgroundTask");
inline const QString QMThrottledSaveTaskName = QStringLiteral("Throttled save");

// Schedules a throttled save: nothing without a store; a context without a
// merge policy (MergePolicy::None) is logged as an error with the call stack
// ("Merge policy is nil. This is likely to crash. %@") and saved anyway; in a test host a
// saveIfPossible at once. Otherwise begins the background task "Throttled
// save" (one per burst), marks the context as kept alive and schedules the
// throttle. The throttled save saves whether or not the context has changes
// and logs its failure ("Unable to perform throttled save: %@"). Call on
// the context's queue.
QMCOREMODEL_EXPORT void saveThrottled(platform::ManagedObjectContext& context);
// Drops a pending throttled save, ends its background task and clears the
// keep-alive mark. Call on the context's queue.
QMCOREMODEL_EXPORT void cancelThrottledSave(platform::ManagedObjectContext& context);
QMCOREMODEL_EXPORT double throttledSaveInterval(platform::ManagedObjectContext& context);
QMCOREMODEL_EXPORT void setThrottledSaveInterval(platform::ManagedObjectContext& context, double seconds);
// The context's save throttle, made and stored on first use. Call on the
// context's queue.
QMCOREMODEL_EXPORT std::shared_ptr<QMBlockThrottle> getOrCreateSaveThrottle(platform::ManagedObjectContext& context);
