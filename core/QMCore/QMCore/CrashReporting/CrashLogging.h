#pragma once
// The crash-reporting front end: captures crashes of this process into
// report files and sends the reports of earlier runs to the crash-report
// service named by the provider's DSN.
//
// start(), in order:
// - a user who opted out gets neither capture nor sending (reports already
//   on disk stay there, unsent);
// - the signal handlers are installed, writing into reportsDirectory();
// - an empty or unusable DSN makes sending unavailable: start() returns that
//   error and the pending reports stay for a later launch;
// - otherwise the pending reports are sent in the background (see
//   CrashReportSender), each removed only once the service accepted it.
// The provider is asked for its answers at start() and again when sending.

#include "QMCore/HTTP/QMHTTPClient.h"
#include "QMCore/CrashReporting/CrashLoggingDataProvider.h"

#include "platform/foundation/QMError.h"

#include <chrono>
#include <memory>

inline const QString CrashLoggingErrorDomain = QStringLiteral("CrashLoggingErrorDomain");

// Receives the front end's own diagnostics; none is used by this system.
class CrashLoggingEventLogging {
public:
    virtual ~CrashLoggingEventLogging() = default;
};

class CrashLogging {
public:
    // `client` defaults to the QtNetwork client; `flushTimeout` bounds each
    // report request.
    CrashLogging(std::shared_ptr<CrashLoggingDataProvider> dataProvider,
        std::shared_ptr<CrashLoggingEventLogging> eventLogging, std::chrono::seconds flushTimeout,
        std::shared_ptr<QMHTTPClient> client = {});
    CrashLogging(const CrashLogging&) = delete;
    CrashLogging& operator=(const CrashLogging&) = delete;

    QMStatus start();

    // Sends the pending reports now, on the calling thread (start() does this
    // in the background). Returns how many were accepted; the DSN's error
    // when sending is unavailable; nothing is sent for an opted-out user.
    QMResult<int> sendPendingReports();

    // A deliberate crash (SIGABRT) to test the whole chain.
    [[noreturn]] void crash();

    // "<Application Support of this process>/CrashReports", created on demand.
    static QString reportsDirectory();

    // What start() settled for this run.
    bool isCapturing() const { return m_capturing; }
    bool isSessionTrackingEnabled() const { return m_sessionTracking; }
    const PerformanceTracking& performanceTracking() const { return m_performanceTracking; }

private:
    std::shared_ptr<CrashLoggingDataProvider> m_dataProvider;
    std::shared_ptr<CrashLoggingEventLogging> m_eventLogging;
    std::chrono::seconds m_flushTimeout;
    std::shared_ptr<QMHTTPClient> m_client;
    bool m_capturing = false;
    bool m_sessionTracking = false;
    PerformanceTracking m_performanceTracking;
};
