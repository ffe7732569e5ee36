#pragma once
// The front end through which the system reports crashes, errors and
// messages to the crash-report service, over the process's FaultlineClient.
// It configures the client from the host's data provider, filters every
// event before it is sent (beforeSend: the user's opt-out first, then tags,
// the reporting user and an attached diagnostic log), turns errors and
// messages into events, and lets a caller wait until events have left.
//
// Diagnostics go to the analytics package's log (PathlogLogDebug).

#include "qmcoreservices_export.h"
#include "core/services/CrashReporting/CrashLoggingDataProvider.h"
#include "core/services/CrashReporting/FaultlineClient.h"
#include "core/services/CrashReporting/FaultlineEvent.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/foundation/QMError.h"

#include <QList>

#include <functional>
#include <memory>

class EventLogging;

class QMCORESERVICES_EXPORT CrashLogging : public std::enable_shared_from_this<CrashLogging> {
public:
    // Read by nothing of this system.
    static inline const QString forceCrashLoggingKey = QStringLiteral("force-crash-logging");

    // Stores the three values and does nothing else. `eventLogging` may be
    // null (no log is ever attached); `flushTimeout` in seconds bounds each
    // flush. `http` is the transport handed to the client at start (tests).
    CrashLogging(std::shared_ptr<CrashLoggingDataProvider> dataProvider, std::shared_ptr<EventLogging> eventLogging,
        double flushTimeout, std::shared_ptr<QMHTTPClient> http = {});
    virtual ~CrashLogging() = default;
    CrashLogging(const CrashLogging&) = delete;
    CrashLogging& operator=(const CrashLogging&) = delete;

    // Validates the DSN, configures and starts the client and becomes
    // current(). A malformed DSN is returned as the error, with nothing
    // started or changed. The instance must be held by a shared_ptr.
    virtual QMResult<std::shared_ptr<CrashLogging>> start();

    // The filter the client runs on every event before sending it.
    virtual std::optional<FaultlineEvent> beforeSend(std::optional<FaultlineEvent> event);

    // A test crash.
    [[noreturn]] virtual void crash();

    // One event from the error: the underlying error's description as
    // message (else the error's), extra data from `userInfo` (the error's
    // own when none is given) with "error-code" and "error-domain", the
    // error's own entries written over both.
    void logError(const QMError& error, const std::optional<QVariantMap>& userInfo = std::nullopt,
        FaultlineLevel level = FaultlineLevel::error);
    void logMessage(const QString& message, const std::optional<QVariantMap>& properties = std::nullopt,
        FaultlineLevel level = FaultlineLevel::info);
    // Captures the errors with `userInfo` and `level` as their scope, then
    // flushes in the background and calls `callback` there, once.
    void logErrorImmediately(const QMError& error, const std::optional<QVariantMap>& userInfo, FaultlineLevel level,
        std::function<void()> callback);
    void logErrorsImmediately(const QList<QMError>& errors, const std::optional<QVariantMap>& userInfo,
        FaultlineLevel level, std::function<void()> callback);
    // As above, flushing on the calling thread (at most about flushTimeout).
    void logErrorAndWait(
        const QMError& error, const std::optional<QVariantMap>& userInfo, FaultlineLevel level = FaultlineLevel::error);
    // Hands the client a fresh user record with additionalUserData.
    void setNeedsDataRefresh();

    double flushTimeout() const { return m_flushTimeout; }
    const std::shared_ptr<CrashLoggingDataProvider>& dataProvider() const { return m_dataProvider; }

    // The instance started last; never cleared.
    static std::shared_ptr<CrashLogging> current();

    // Where crash records wait for the next start.
    static QString reportsDirectory() { return FaultlineClient::reportsDirectory(); }

private:
    void flushClient() const;

    const std::shared_ptr<CrashLoggingDataProvider> m_dataProvider;
    const std::shared_ptr<EventLogging> m_eventLogging;
    const double m_flushTimeout;
    const std::shared_ptr<QMHTTPClient> m_http;
};

// The user record of a reporting user: each field only when present.
QMCORESERVICES_EXPORT FaultlineUser faultlineUserFor(const PathlogUser& user);

// The test error of the crash-logging test view: its description is
// "<title> (code <code>)".
struct QMCORESERVICES_EXPORT FaultlineTestError {
    // Any number the test view picks.
    enum Code : int {};
    QString title;
    int code = 0;
    static inline const QMErrorDomainOf<Code> domain = QStringLiteral("FaultlineTestError");
    QString errorDescription() const;
    QMError error() const;
};
