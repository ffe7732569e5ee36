// The scratch context whose saves are refused with a log line and reported as successes.
#include "core/entities/Sharing/QMScratchManagedObjectContext.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/context/ContextSaveRefusal.h"

QMScratchManagedObjectContext::QMScratchManagedObjectContext(platform::ManagedObjectContextConcurrencyType type)
    : QMManagedObjectContext(type)
{
    platform::setSaveRefusal(
        *this, [] { QMLogError("DO NOT call save on a QMScratchManagedObjectContext. This will do nothing."); });
}

QMScratchManagedObjectContext::~QMScratchManagedObjectContext()
{
    platform::clearSaveRefusal(*this);
}
