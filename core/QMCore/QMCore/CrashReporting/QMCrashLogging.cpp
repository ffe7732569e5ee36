/*
 * Builds the data provider and the CrashLogging that shares it; m_dataProvider is declared first,
 * since the initialiser of m_crashLogging reads it.
 */
#include "QMCore/CrashReporting/QMCrashLogging.h"

QMCrashLoggingShim::QMCrashLoggingShim(std::shared_ptr<QMHTTPClient> client)
    : m_dataProvider(std::make_shared<QMCrashLoggingDataProvider>())
    , m_crashLogging(
          std::make_unique<CrashLogging>(m_dataProvider, nullptr, std::chrono::seconds(15), std::move(client)))
{
}

void QMCrashLoggingShim::start() { (void)m_crashLogging->start(); }

void QMCrashLoggingShim::crash() { m_crashLogging->crash(); }
