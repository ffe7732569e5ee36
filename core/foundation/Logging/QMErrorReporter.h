#pragma once
// The core's one way to report a handled error with a severity to whatever
// error-reporting service the host installs. While no client is installed,
// reports are dropped. The programs install one that writes each report to
// the log.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

enum class QMErrorReporterLevel : int {
    low = 0,
    medium = 1,
    high = 2,
    veryhigh = 3,
    emergency = 4,
};

// 0...4 give their level; anything else none.
QMCOREFOUNDATION_EXPORT std::optional<QMErrorReporterLevel> QMErrorReporterLevelFromInteger(long long value);
// "low", "medium", "high", "veryhigh", "emergency"; empty outside the five.
QMCOREFOUNDATION_EXPORT QString QMErrorReporterLevelName(QMErrorReporterLevel level);

class QMCOREFOUNDATION_EXPORT QMErrorReporterClient {
public:
    virtual ~QMErrorReporterClient() = default;
    // Called on the reporting thread.
    virtual void recordError(const QMError& error, const QVariantMap& additionalUserInfo) = 0;
};

class QMCOREFOUNDATION_EXPORT QMErrorReporter {
public:
    QMErrorReporter() = default;

    // Any thread; installing before reports start is the host's business.
    static std::shared_ptr<QMErrorReporterClient> sharedReporter();
    static void setSharedReporter(std::shared_ptr<QMErrorReporterClient> client);

    // Hands the client the error with {"level": <level name>, "message":
    // <the error's localised description>}.
    static void reportError(const QMError& error, QMErrorReporterLevel level);
    static void reportErrorIfNecessary(const std::optional<QMError>& error, QMErrorReporterLevel level);
};
