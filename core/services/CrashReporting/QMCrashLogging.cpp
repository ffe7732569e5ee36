// The start-up object for crash reporting: the shared shim that makes the provider and logging,
// starts them and crashes on demand.
#include "core/services/CrashReporting/QMCrashLogging.h"

#include "core/foundation/Logging/QMLog.h"

#include <cstdlib>

QMCrashLoggingShim::QMCrashLoggingShim(std::shared_ptr<QMHTTPClient> client)
    : m_dataProvider(std::make_shared<QMCrashLoggingDataProvider>())
    , m_crashLogging(std::make_shared<CrashLogging>(m_dataProvider, nullptr, 15.0, std::move(client)))
{
}

QMCrashLoggingShim& QMCrashLoggingShim::shared()
{
    static QMCrashLoggingShim* shared = new QMCrashLoggingShim();
    return *shared;
}

void QMCrashLoggingShim::start()
{
    if (const QMResult<std::shared_ptr<CrashLogging>> started = m_crashLogging->start(); !started)
        QMLogInfo("Crash reporting is off for this run: %@", started.error().localizedDescription());
}

void QMCrashLoggingShim::crash()
{
    m_crashLogging->crash();
    std::abort(); // an override that returned
}
