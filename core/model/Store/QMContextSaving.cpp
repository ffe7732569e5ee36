// Tolerant saves and counts: failures are logged and the caller goes on.
#include "core/model/Store/QMContextSaving.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include <exception>

using platform::ManagedObjectContext;

// Must run on the context's queue; saveIfPossibleAsync takes care of that for other callers.
void saveIfPossible(ManagedObjectContext& context)
{
    if (!context.hasChanges())
        return;
    const platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    // Without a store the save is skipped silently and the changes stay pending in the context.
    if (!coordinator || coordinator->persistentStores().isEmpty())
        return;
    try {
        const QMStatus saved = context.save();
        // A reported error ends here, in the log. Exceptions take the separate path below.
        if (!saved)
            QMLogError("Error saving data: %@", saved.error().description());
    } catch (const std::exception& exception) {
        const QString what = QString::fromUtf8(exception.what());
        // In a test process the exception is swallowed after logging; otherwise it is logged and
        // passed on to the caller.
        if (isTestingProcess()) {
            QMLogError("Exception in -saveIfPossible. Tests will continue, but this could be problematic. %@", what);
            return;
        }
        QMLogError("Exception saving data: %@", what);
        // A bare throw passes on the original exception with its full type.
        throw;
    }
}

void saveIfPossibleAsync(ManagedObjectContext& context, std::function<void()> completion)
{
    context.perform([&context, completion = std::move(completion)] {
        saveIfPossible(context);
        // Runs on the context's queue even when nothing was saved or the save reported an error,
        // but not when saveIfPossible throws.
        if (completion)
            completion();
    });
}

// A result of 0 can mean no matches or a failed count; only the log tells them apart.
quint64 safeCountForFetchRequest(ManagedObjectContext& context, const platform::FetchRequest& request)
{
    const QMResult<qint64> count = context.countForFetchRequest(request);
    if (!count) {
        QMLogError("Error in -safeCountForFetchRequest: %@", count.error().description());
        return 0;
    }
    return static_cast<quint64>(*count);
}
