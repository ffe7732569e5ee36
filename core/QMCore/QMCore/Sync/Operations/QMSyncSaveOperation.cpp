// A throttled save of the engine's context when it has changes.
#include "QMCore/Sync/Operations/QMSyncSaveOperation.h"

#include "QMCore/Store/QMContextSaving.h"

void QMSyncSaveOperation::main()
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        if (moc.hasChanges())
            saveThrottled(moc);
    });
}
