#pragma once
// How the encrypted-log service talks to its host: a data source for its
// configuration and a delegate for permission and progress, each with the
// package's defaults, and the errors of an upload.

#include "qmcoresync_export.h"
#include "core/sync/EncryptedLogs/LogFile.h"
#include "core/sync/EncryptedLogs/PathlogErrors.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// The failure reason of an error (the standard user-information key).
inline const QString EventLoggingFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");

// An HTTP error: description `description`, failure reason `reason`
// (EventLoggingFailureReasonKey) and the status as code.
QMCORESYNC_EXPORT QMError eventLoggingHTTPError(const QString& description, const QString& reason, int status);
QMCORESYNC_EXPORT QMError eventLoggingFileMissingError();
QMCORESYNC_EXPORT QMError eventLoggingCancelledByDelegateError();

enum class EventLoggingErrorType { fatal, debug };

class QMCORESYNC_EXPORT EventLoggingDataSource {
public:
    virtual ~EventLoggingDataSource() = default;
    // Base64 text (44 characters) of the recipient's 32-byte public key.
    virtual QString loggingEncryptionKey() const = 0;
    // Where envelopes are POSTed. Default: defaultLogUploadURL().
    virtual QUrl logUploadURL() const;
    // The queue folder. Default: "log-upload-queue" in the documents folder.
    virtual QUrl logUploadQueueStorageURL() const;
    // The "Authorization" header's value, sent verbatim. Never logged.
    virtual QString loggingAuthenticationToken() const = 0;
    // The log that covers an event of that level at that time (crash
    // reports); none by default.
    virtual std::optional<QUrl> logFilePath(EventLoggingErrorType level, const QDateTime& date) const;

    // The setting encryptedLoggingServiceURL with the path
    // "/rest/v1.1/encrypted-logging"; empty while the setting is.
    static QUrl defaultLogUploadURL();
};

// Calls arrive on the service's threads (see EventLogging); a host accepts
// them on any thread.
class QMCORESYNC_EXPORT EventLoggingDelegate {
public:
    virtual ~EventLoggingDelegate() = default;
    virtual bool shouldUploadLogFiles() const { return false; }
    virtual bool shouldUploadLogFilesForNonFatalEvents() const { return false; }
    // The host's own value, after its copy is in the queue folder.
    virtual void didQueueLogForUpload(const LogFile&) { }
    // The envelope's value, right before the request goes out.
    virtual void didStartUploadingLog(const LogFile&) { }
    virtual void uploadCancelledByDelegate(const LogFile&) { }
    virtual void uploadFailed(const QMError&, const LogFile&) { }
    virtual void didFinishUploadingLog(const LogFile&) { }
    // A queued log could not be encrypted (userInfo: "errorFile",
    // "errorLine", "logFileUUID"). Default: reported as an error event
    // through the crash reporting last started, if any.
    virtual void logError(const QMError& error, const QVariantMap& userInfo);
};

// Where the default logError goes; crash reporting installs itself here when
// it starts (it sits above this folder). Any thread.
using EventLoggingDefaultErrorLogger = std::function<void(const QMError& error, const QVariantMap& userInfo)>;
QMCORESYNC_EXPORT void setEventLoggingDefaultErrorLogger(EventLoggingDefaultErrorLogger logger);
