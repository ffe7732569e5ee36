// Starting crash reporting the same way in every program, under the user's one choice kept by the
// main application.
#include "QMXKit/Logging/QMXProcessCrashReporting.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "core/services/CrashReporting/QMCrashLogging.h"
#include "core/services/CrashReporting/QMCrashLoggingCache.h"

#include "platform/defaults/UserDefaults.h"

void QMXStartProcessCrashReporting()
{
    if (platform::UserDefaults::standardDomainName() != kMainApplicationId)
        QMCrashLoggingCache::setReadDomain(kMainApplicationId);
    QMCrashLogging::shared().start();
}
