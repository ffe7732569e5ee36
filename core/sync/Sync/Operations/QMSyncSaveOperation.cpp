// A throttled save of the engine's context when it has changes.
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"

#include "core/model/Store/QMContextSaving.h"

void QMSyncSaveOperation::main()
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        if (moc.hasChanges())
            saveThrottled(moc);
    });
}
