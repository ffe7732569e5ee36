// The analytics events of media transfers.
#include "core/model/UsageEvents/QMMediaTransferEvents.h"

#include "core/model/UsageEvents/QMPathlogEvent.h"
#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Support/QMOfflineError.h"

namespace {

// Maps transfer and repair outcomes to usage events, which all leave through
// QMUsageEvents::trackEvent(). Transfer events are built by QMPathlogEvent and unpacked here into
// name and properties; repair and matchmaking events are put together in their own methods. The
// transfer failure methods look at the error first and stay silent when there was no connection.
// No state is kept here; the matchmaking count lives in the preferences.
void send(const QMPathlogEvent& event)
{
    // An event without properties goes out with an empty map.
    QMUsageEvents::trackEvent(event.name, event.properties.value_or(QMap<QString, QString>()));
}

} // namespace

void QMMediaTransferEvents::trackAttachmentUploadSuccess(const QString& momentType)
{
    send(QMPathlogEvent::attachmentUpload(momentType, true));
}

void QMMediaTransferEvents::trackAttachmentUploadFailedIfNeeded(const QString& momentType, const QMError& error)
{
    // The error decides only whether to report; neither its domain nor its code reaches the event.
    if (!isNotConnectedToInternet(error))
        send(QMPathlogEvent::attachmentUpload(momentType, false));
}

void QMMediaTransferEvents::trackAttachmentDownloadSuccess(int mediaType)
{
    send(QMPathlogEvent::attachmentDownload(mediaType, true));
}

void QMMediaTransferEvents::trackAttachmentDownloadFailedIfNeeded(int mediaType, const QMError& error)
{
    if (!isNotConnectedToInternet(error))
        send(QMPathlogEvent::attachmentDownload(mediaType, false));
}

void QMMediaTransferEvents::trackEntryUploadSuccess()
{
    send(QMPathlogEvent::entryUpload(true));
}

void QMMediaTransferEvents::trackEntryUploadFailedIfNeeded(const QMError& error)
{
    if (!isNotConnectedToInternet(error))
        send(QMPathlogEvent::entryUpload(false));
}

void QMMediaTransferEvents::trackAttachmentRepaired(QMMissingMediaRepairMethod method)
{
    QString name;
    // Without a default, compilers can warn when an enumerator is added and left out here; the
    // name would then stay empty and the event would still be sent.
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
    // From a count of 4, a server or local repair makes 5 and a single-media repair leaves 4.
    // Without preferences the count is skipped, but the event below is still sent.
    if (method != QMMissingMediaRepairMethod::singleMediaLocalMatchmaking) {
        if (QMPrefs* prefs = QMPrefs::sharedPrefs())
            prefs->setCurrentMatchmakingProcessCount(prefs->currentMatchmakingProcessCount() + 1);
    }
    QMUsageEvents::trackEvent(QStringLiteral("missing_media_repaired"), { { QStringLiteral("method"), name } });
}

void QMMediaTransferEvents::trackMediaMatchmakingError(const QMError& error, QMMediaMatchmakingProcess process)
{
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
    // Unlike the transfer failures, an error for want of a connection is reported here like any
    // other. Domain D with code 42 gives "D - 42" as the combined property.
    QMUsageEvents::trackEvent(QStringLiteral("error_in_media_matchmaking_process"),
        { { QStringLiteral("domain"), error.domain() },
            { QStringLiteral("domain_and_code"),
                error.domain() + QStringLiteral(" - ") + QString::number(error.code()) },
            { QStringLiteral("description"), error.localizedDescription() },
            { QStringLiteral("process"), processName } });
}
