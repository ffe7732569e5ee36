#pragma once
// The application's start-up object for crash reporting: it makes the data
// provider and the crash logging (no event logging, 15-second flush
// time-out) and starts it as the first step of launching. Known to the other
// deliverables as QMCrashLogging.

#include "qmcoreservices_export.h"
#include "core/services/CrashReporting/CrashLogging.h"
#include "core/services/CrashReporting/QMCrashLoggingDataProvider.h"

#include <memory>

class QMCORESERVICES_EXPORT QMCrashLoggingShim {
public:
    // `client` is for tests; the QtNetwork client by default.
    explicit QMCrashLoggingShim(std::shared_ptr<QMHTTPClient> client = {});

    // The process's one instance.
    static QMCrashLoggingShim& shared();

    // Starts crash logging; without a usable service address the process
    // runs without crash reporting (logged), which is not the caller's error.
    void start();
    // A test crash on request.
    [[noreturn]] void crash();

    CrashLogging& crashLogging() { return *m_crashLogging; }
    const std::shared_ptr<CrashLogging>& crashLoggingPointer() const { return m_crashLogging; }
    const std::shared_ptr<QMCrashLoggingDataProvider>& dataProvider() const { return m_dataProvider; }

private:
    std::shared_ptr<QMCrashLoggingDataProvider> m_dataProvider;
    std::shared_ptr<CrashLogging> m_crashLogging;
};

using QMCrashLogging = QMCrashLoggingShim;
