// The analytics events of media transfers.
#include "QMCore/UsageEvents/QMMediaTransferEvents.h"

#include "QMCore/UsageEvents/QMUsageEvents.h"
#include "QMCore/Preferences/QMPrefs.h"
#include "QMCore/Support/QMOfflineError.h"

namespace {

// Only 1 means a thumbnail; any other value is reported as an attachment.
QString downloadMediaTypeName(int mediaType)
{
    return mediaType == 1 ? QStringLiteral("thumbnail") : QStringLiteral("attachment");
}

} // namespace

void QMMediaTransferEvents::trackAttachmentUploadSuccess(const QString& momentType)
{
    // Success and failure share this event name and differ only in the status property, so a
    // renamed event or key has to change in both methods.
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_upload"),
        { { QStringLiteral("attachment_type"), momentType }, { QStringLiteral("status"), QStringLiteral("success") } });
}

void QMMediaTransferEvents::trackAttachmentUploadFailedIfNeeded(const QString& momentType, const QMError& error)
{
    // Being offline is not counted as a failed upload: the method returns before anything is
    // tracked, so failure figures leave out lost connections.
    if (isNotConnectedToInternet(error))
        return;
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_upload"),
        { { QStringLiteral("attachment_type"), momentType }, { QStringLiteral("status"), QStringLiteral("failed") } });
}

void QMMediaTransferEvents::trackAttachmentDownloadSuccess(int mediaType)
{
    // The numeric type is turned into a name by the same helper as in the failure event, so both
    // report the same media_type values.
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_download"),
        { { QStringLiteral("media_type"), downloadMediaTypeName(mediaType) },
            { QStringLiteral("status"), QStringLiteral("success") } });
}

void QMMediaTransferEvents::trackAttachmentDownloadFailedIfNeeded(int mediaType, const QMError& error)
{
    // Same rule as for uploads: an offline error produces no event.
    if (isNotConnectedToInternet(error))
        return;
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_download"),
        { { QStringLiteral("media_type"), downloadMediaTypeName(mediaType) },
            { QStringLiteral("status"), QStringLiteral("failed") } });
}

// Tracks one repaired item and, for the two methods that belong to a matchmaking process, also
// raises the running count kept in the preferences.
void QMMediaTransferEvents::trackAttachmentRepaired(QMMissingMediaRepairMethod method)
{
    QString name;
    // There is no default branch, so a new enumerator needs its own case; without one the event
    // would carry an empty method name.
    switch (method) {
    case QMMissingMediaRepairMethod::serverMatchmaking:
        name = QStringLiteral("server_matchmaking");
        break;
    case QMMissingMediaRepairMethod::localMatchmaking:
        name = QStringLiteral("local_matchmaking");
        break;
    case QMMissingMediaRepairMethod::singleMediaLocalMatchmaking:
        name = QStringLiteral("single_media_local_matchmaking");
        break;
    }
    // With a count of 4, a server or local matchmaking repair stores 5, while a single-media
    // repair leaves it at 4.
    if (method != QMMissingMediaRepairMethod::singleMediaLocalMatchmaking) {
        // The shared preferences may be null; the count is then skipped, but the event below is
        // still sent.
        if (QMPrefs* prefs = QMPrefs::sharedPrefs())
            prefs->setCurrentMatchmakingProcessCount(prefs->currentMatchmakingProcessCount() + 1);
    }
    QMUsageEvents::trackEvent(QStringLiteral("missing_media_repaired"), { { QStringLiteral("method"), name } });
}

// Reports an error together with the matchmaking step in which it occurred. Unlike the transfer
// failures above, offline errors are not filtered out.
void QMMediaTransferEvents::trackMediaMatchmakingError(const QMError& error, QMMediaMatchmakingProcess process)
{
    // Stays empty for a value that matches no case, and the event is sent all the same.
    QString processName;
    switch (process) {
    case QMMediaMatchmakingProcess::creatingPossibleDeletedMediaFulfillmentsList:
        processName = QStringLiteral("creating_possible_deleted_media_fulfillment_list");
        break;
    case QMMediaMatchmakingProcess::processingPossibleDeletedMediaFulfillment:
        processName = QStringLiteral("processing_possible_deleted_media_fulfillment");
        break;
    case QMMediaMatchmakingProcess::fetchingMissingMediaQualifyingForLocalMatchmaking:
        processName = QStringLiteral("fetching_missing_media_qualifying_for_local_matchmaking");
        break;
    }
    // The domain is sent alone and joined with the code, so a domain "Media" with code 7 also
    // appears as "Media - 7".
    QMUsageEvents::trackEvent(QStringLiteral("error_in_media_matchmaking_process"),
        { { QStringLiteral("domain"), error.domain() },
            { QStringLiteral("domain_and_code"), error.domain() + QStringLiteral(" - ") + QString::number(error.code()) },
            { QStringLiteral("description"), error.localizedDescription() }, { QStringLiteral("process"), processName } });
}
