/*
 * Makes a context that refuses to save: a handler set at construction logs an error instead.
 */
#include "QMCore/Sharing/QMScratchManagedObjectContext.h"

#include "QMCore/Logging/QMLog.h"

QMScratchManagedObjectContext::QMScratchManagedObjectContext(platform::ManagedObjectContextConcurrencyType type)
    : QMManagedObjectContext(type)
{
    setSaveRefusal([] { QMLogError("DO NOT call save on a QMScratchManagedObjectContext. This will do nothing."); });
}
