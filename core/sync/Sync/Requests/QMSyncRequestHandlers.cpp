// The sync request handlers for marking notifications read and fetching journal keys.
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

// ["a", "b"]: the IDs as the log shows them.
QString idListText(const QStringList& ids)
{
    // IDs are quoted but not escaped, as the text is for logs only; an empty list gives [].
    QStringList quoted;
    for (const QString& id : ids)
        quoted << QLatin1Char('"') + id + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QMError QMSyncRequestHandlerMissingClientError()
{
    return QMSyncErrorMake(QMSyncError::notSignedIn);
}

QMStatus NotificationMarkAsReadHandler::process()
{
    if (!m_client)
        return QMSyncRequestHandlerMissingClientError();
    const QString ids = idListText(m_notificationIDs);
    if (QMStatus marked = m_client->markNotificationsAsRead(m_notificationIDs); !marked) {
        QMLogError("%@",
            QStringLiteral("⚠️ Error Marking Notification as Read: ") + ids + QStringLiteral(" : ")
                + marked.error().description());
        return marked;
    }
    QMLogError("%@", QStringLiteral("🫡 Successfully Marked Notification as Read: ") + ids);
    return {};
}

QMStatus FetchJournalKeysHandler::process()
{
    if (!m_client)
        return QMSyncRequestHandlerMissingClientError();
    QMSyncEngineLogInfo("Sync Request: Fetching keys for journal %@", m_request.journalID);
    QMResult<QMWebJournal> journal = m_client->fetchJournal(m_request.journalID);
    // The client's error is passed on as it is, and no keys are imported.
    if (!journal)
        return journal.error();
    // Tested after the fetch, so a failed server call is reported first and encryptionKeyNotFound
    // appears only once the journal has arrived.
    if (!m_cryptoService)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_cryptoService->importKeysFromJournal(*journal);
}

void FetchJournalKeysHandler::enqueueRequest(const QString& journalID, platform::ManagedObjectContext& context)
{
    // `running` is left open, so a request already being processed counts as a duplicate too. The
    // journal ID lies inside the JSON payload, so the fetch can narrow by kind only and each
    // candidate has to be decoded.
    for (QMSyncRequest* existing :
        QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, context)) {
        const std::optional<FetchJournalKeysRequest> record = existing->decodeMetadata<FetchJournalKeysRequest>();
        // A payload that does not decode is passed over; a damaged request therefore never blocks
        // a new one.
        if (record && record->journalID == journalID) {
            QMSyncEngineLogDebug(
                "Skipping adding a reqeust to fetch keys for %@, because such a request already exists", journalID);
            return;
        }
    }
    QMSyncEngineLogInfo("Adding request to fetch keys for journal %@", journalID);
    // This record type has no unique key, so the scan above is what prevents a second request for
    // the journal. The new object stays in `context` until the caller saves.
    QMSyncRequest::insertRequest(FetchJournalKeysRequest { journalID }, context);
}
