#include "QMXKit/Logging/QMXProcessCrashReporting.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "QMCore/CrashReporting/QMCrashLogging.h"
#include "QMCore/CrashReporting/QMCrashLoggingCache.h"

#include "platform/defaults/UserDefaults.h"

void QMXStartProcessCrashReporting()
{
    if (platform::UserDefaults::standardDomainName() != kMainApplicationId)
        QMCrashLoggingCache::setReadDomain(kMainApplicationId);
    QMCrashLogging::shared().start();
}
