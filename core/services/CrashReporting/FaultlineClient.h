#pragma once
// The crash- and error-report client of the process: our own small client
// of the crash-report service (no packaged one).
//
// Crashes: start() installs signal handlers (CrashSignalHandler) that write a
// crash record into reportsDirectory(); the next start turns each record into
// a fatal event. Every event, crash or not, passes the options' beforeSend
// filter when it is captured; what the filter lets through is queued and sent
// in the background, one event at a time, to the DSN's address
// (CrashReportSender). A crash record is removed once the service accepted
// its event or the filter dropped it; one the service refused or could not
// take stays for a later start. Other events live in memory only: one that
// cannot be sent is dropped (logged).
//
// All members are thread-safe; the filter and the traces sampler run on the
// capturing thread without the client's lock held.

#include "qmcoreservices_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/services/CrashReporting/FaultlineEvent.h"

#include "platform/foundation/QMError.h"

#include <chrono>
#include <functional>
#include <memory>

struct FaultlineOptions {
    QString dsn;
    bool debug = false;
    FaultlineLevel diagnosticLevel = FaultlineLevel::debug;
    QString environment;
    QString releaseName;
    bool enableAutoSessionTracking = false;
    std::function<std::optional<FaultlineEvent>(std::optional<FaultlineEvent>)> beforeSend;
    bool attachStacktrace = false;
    bool enableAutoPerformanceTracking = false;
    std::function<double()> tracesSampler;
    double profilesSampleRate = 0;
    bool enableNetworkTracking = false;
    bool enableFileIOTracing = false;
    bool enableCoreDataTracing = false;
};

class QMCORESERVICES_EXPORT FaultlineClient {
public:
    // The process-wide client; never destroyed.
    static FaultlineClient& shared();

    // The DSN's parsing error (CrashReportDSN), or nothing when it is usable.
    static QMStatus parseDSN(const QString& text);

    // Starts, or starts again, with the options `configure` fills in; fails
    // (staying as it was) when their DSN is not usable. `http` replaces the
    // transport (the QtNetwork client by default).
    QMStatus start(const std::function<void(FaultlineOptions&)>& configure, std::shared_ptr<QMHTTPClient> http = {});
    bool isStarted() const;
    FaultlineOptions options() const;

    // A test crash: the process ends by SIGABRT, leaving a crash record.
    [[noreturn]] void crash();

    // Give the event an identifier, the environment and release, the
    // client's user when it has none and the current time when it has no
    // timestamp, then filter and queue it. Dropped while not started.
    void captureEvent(FaultlineEvent event);
    // The event is built from the error itself (its description as message,
    // its domain and code) with the scope's extra data and level.
    void captureError(const QMError& error, const std::function<void(FaultlineScope&)>& configureScope);

    // Waits until every queued event has been handled or `timeout` passed;
    // true in the first case.
    bool flush(std::chrono::milliseconds timeout);

    void setUser(std::optional<FaultlineUser> user);
    std::optional<FaultlineUser> user() const;

    // The traces sampler's answer (0 without one).
    double sampleTrace() const;

    // "<Application Support of this process>/CrashReports", created on demand.
    static QString reportsDirectory();

    FaultlineClient(const FaultlineClient&) = delete;
    FaultlineClient& operator=(const FaultlineClient&) = delete;

private:
    FaultlineClient();
    ~FaultlineClient();
    struct State;
    void deliver(FaultlineEvent event, const QString& reportPath);
    void drain();
    std::unique_ptr<State> m_state;
};
