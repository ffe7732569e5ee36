#pragma once
// The application's start-up object for crash reporting: it makes the data
// provider and the front end (no event logging, 15-second flush timeout) and
// starts it as the first step of launching. Known to the other deliverables
// as QMCrashLogging.

#include "QMCore/CrashReporting/CrashLogging.h"
#include "QMCore/CrashReporting/QMCrashLoggingDataProvider.h"

#include <memory>

class QMCrashLoggingShim {
public:
    // `client` is for tests; the QtNetwork client by default.
    explicit QMCrashLoggingShim(std::shared_ptr<QMHTTPClient> client = {});

    // Starts the front end; a failure leaves reporting off for the process
    // (or, when only sending is unavailable, reports stay on disk) and is not
    // an error of the caller's.
    void start();
    // A test crash on request.
    [[noreturn]] void crash();

    CrashLogging& crashLogging() { return *m_crashLogging; }
    const std::shared_ptr<QMCrashLoggingDataProvider>& dataProvider() const { return m_dataProvider; }

private:
    std::shared_ptr<QMCrashLoggingDataProvider> m_dataProvider;
    std::unique_ptr<CrashLogging> m_crashLogging;
};

using QMCrashLogging = QMCrashLoggingShim;
