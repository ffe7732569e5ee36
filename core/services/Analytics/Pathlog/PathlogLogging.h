#pragma once
// The one logging path of the analytics package (event store, service,
// experiments). Messages go to the process-wide delegate the host installs;
// without one they are dropped. Log calls may come from any thread and the
// delegate is called on the caller's thread, so it must be thread-safe.

#include "qmcoreservices_export.h"
#include "core/foundation/Logging/QMLogArgument.h"

#include <QString>

#include <memory>

class QMCORESERVICES_TESTING_EXPORT PathlogLoggingDelegate {
public:
    virtual ~PathlogLoggingDelegate() = default;
    virtual void logError(const QString& message) = 0;
    virtual void logWarning(const QString& message) = 0;
    virtual void logInfo(const QString& message) = 0;
    virtual void logDebug(const QString& message) = 0;
    virtual void logVerbose(const QString& message) = 0;
};

class QMCORESERVICES_TESTING_EXPORT PathlogLogging {
public:
    PathlogLogging() = delete;
    // Null when none is installed.
    static std::shared_ptr<PathlogLoggingDelegate> delegate();
    static void setDelegate(std::shared_ptr<PathlogLoggingDelegate> delegate);
};

// Prints "Pathlog <L>: message" to standard output (L one of E W I D V).
class QMCORESERVICES_TESTING_EXPORT DefaultPathlogLogging : public PathlogLoggingDelegate {
public:
    void logError(const QString& message) override;
    void logWarning(const QString& message) override;
    void logInfo(const QString& message) override;
    void logDebug(const QString& message) override;
    void logVerbose(const QString& message) override;
    // The line printed for a message at `level` (without the line break).
    static QString lineFor(char level, const QString& message);
};

QMCORESERVICES_TESTING_EXPORT void PathlogLogError(const QString& message);
QMCORESERVICES_TESTING_EXPORT void PathlogLogWarn(const QString& message);
QMCORESERVICES_TESTING_EXPORT void PathlogLogInfo(const QString& message);
QMCORESERVICES_TESTING_EXPORT void PathlogLogDebug(const QString& message);
QMCORESERVICES_TESTING_EXPORT void PathlogLogVerbose(const QString& message);

// Formatted forms: "%@" and the core's other placeholders (QMLogArgument.h).
// The message is only built when a delegate is installed.
#define PATHLOG_DECLARE_FORMATTED(name)                                                                                \
    template <typename... Args> inline void name(const char* format, const Args&... values)                            \
    {                                                                                                                  \
        if (PathlogLogging::delegate())                                                                                \
            name(QMLogFormatValues(format, values...));                                                                \
    }
PATHLOG_DECLARE_FORMATTED(PathlogLogError)
PATHLOG_DECLARE_FORMATTED(PathlogLogWarn)
PATHLOG_DECLARE_FORMATTED(PathlogLogInfo)
PATHLOG_DECLARE_FORMATTED(PathlogLogDebug)
PATHLOG_DECLARE_FORMATTED(PathlogLogVerbose)
#undef PATHLOG_DECLARE_FORMATTED
