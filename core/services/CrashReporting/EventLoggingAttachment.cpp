// Queueing the diagnostic log for a crash event's level and time, and naming it under "logID".
#include "core/services/CrashReporting/EventLoggingAttachment.h"

#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/services/CrashReporting/CrashLogging.h"
#include "core/sync/EncryptedLogs/EventLogging.h"

#include <QUuid>

void attachLogToEvent(EventLogging& eventLogging, FaultlineEvent& event)
{
    const bool fatal = event.level == FaultlineLevel::fatal;
    if (!fatal && !eventLogging.delegate().shouldUploadLogFilesForNonFatalEvents()) {
        PathlogLogDebug(
            QStringLiteral("📜 Cancelling event log attachment – level is ") + FaultlineLevelName(event.level));
        return;
    }
    if (!event.timestamp) {
        PathlogLogDebug(QStringLiteral("📜 Unable to locate event timestamp"));
        return;
    }
    const std::optional<QUrl> path = eventLogging.dataSource().logFilePath(
        fatal ? EventLoggingErrorType::fatal : EventLoggingErrorType::debug, *event.timestamp);
    if (!path || !path->isLocalFile()) {
        PathlogLogDebug(QStringLiteral("📜 Unable to locate a log file to attach"));
        return;
    }
    const LogFile log(*path, QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (const QMStatus queued = eventLogging.enqueueLogForUpload(log); !queued) {
        // The failure's own event passes this step too; it must not start
        // another report of the same failure.
        static thread_local bool reportingFailure = false;
        if (reportingFailure)
            return;
        reportingFailure = true;
        if (const std::shared_ptr<CrashLogging> current = CrashLogging::current())
            current->logError(queued.error(), std::nullopt, FaultlineLevel::error);
        reportingFailure = false;
        return;
    }
    if (event.extra)
        event.extra->insert(QStringLiteral("logID"), log.uuid);
}
