// Validating one entry's attachments: comparing the server's digests with the local files and
// handling the reply.
#include "core/sync/Sync/Operations/QMSyncValidateAttachmentsOperation.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"

// Asks the server for the entry's media information, then settles each marked attachment by
// clearing its mark or by swapping in a copy. The reply handler turns the reply into one result: a
// failed request is sorted by its error, a good one goes through `compare()` on the context's
// queue. The result is stored under a mutex before the operation finishes, since its readers wait
// for that. Attachments that cannot be judged keep their mark.
QMSyncValidateAttachmentsOperation::QMSyncValidateAttachmentsOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession session, QMSyncEntryIdentifier syncEntryID,
    std::shared_ptr<QMSyncEncrypting> cryptoService)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_session(std::move(session))
    , m_syncEntryID(std::move(syncEntryID))
    , m_cryptoService(std::move(cryptoService))
{
}

QMSyncValidateAttachmentsOperation::OperationResult QMSyncValidateAttachmentsOperation::result() const
{
    std::lock_guard lock(m_resultMutex);
    return m_result;
}

void QMSyncValidateAttachmentsOperation::setResult(OperationResult result)
{
    std::lock_guard lock(m_resultMutex);
    m_result = std::move(result);
}

void QMSyncValidateAttachmentsOperation::main()
{
    // The result stays `incomplete` and no request is sent.
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();
    QMSyncEngineLogInfo("Validating attachments for %@/%@", m_syncEntryID.journalID, m_syncEntryID.UUID);
    auto self = std::static_pointer_cast<QMSyncValidateAttachmentsOperation>(shared_from_this());
    // The size argument asks for enough leading bytes of each file to read its encryption
    // parameters; `compare()` needs that sample for encrypted files. The captured `self` keeps the
    // operation alive until the reply is handled.
    QMWebClient::clientForWebSession(m_session)->fetchMediaInfo(m_syncEntryID.journalID, m_syncEntryID.UUID,
        QMSyncSymmetricCryptor::maximumBytesRequiredForExtractingEncryptionParameters,
        [self](QMResult<QMWebMediaValidationInfoByMoment> reply) {
            self->handleReply(reply);
            self->markFinished();
        });
}

void QMSyncValidateAttachmentsOperation::handleReply(const QMResult<QMWebMediaValidationInfoByMoment>& reply)
{
    if (!reply) {
        // Only a 404 changes the store. Other errors, such as a lost connection, say nothing about
        // the entry, so its remote entry and the marks stay as they are.
        if (reply.error().is(QMWebErrorDomain, QMHTTPStatusNotFound)) {
            context().performAndWait([&] {
                if (QMRemoteEntry* remote
                    = QMRemoteEntry::entryWithUUID(m_syncEntryID.UUID, m_syncEntryID.journalID, context()))
                    context().deleteObject(remote);
            });
            // Reported even when no remote entry was found to delete.
            setResult({ OperationResult::Kind::madeChanges, std::nullopt });
            return;
        }
        QMSyncEngineLogWarn("Error fetching media validation info for %@/%@: %@", m_syncEntryID.journalID,
            m_syncEntryID.UUID, reply.error().description());
        setResult({ OperationResult::Kind::error, reply.error() });
        return;
    }
    OperationResult::Kind outcome = OperationResult::Kind::complete;
    // Waits for the queue, so `outcome` is assigned before it is read below.
    context().performAndWait([&] { outcome = compare(*reply); });
    setResult({ outcome, std::nullopt });
}

// Starts from `complete` and moves to `madeChanges` with the first mark cleared, never back. With
// two marked attachments, one matching and one lacking a local md5, the first loses its mark, the
// second keeps it, and the outcome is `madeChanges`. An entry no longer in the store gives
// `complete`.
QMSyncValidateAttachmentsOperation::OperationResult::Kind QMSyncValidateAttachmentsOperation::compare(
    const QMWebMediaValidationInfoByMoment& infos)
{
    platform::ManagedObjectContext& context = this->context();
    OperationResult::Kind outcome = OperationResult::Kind::complete;
    QMEntry* entry = QMEntryQueries::entryForUUID(m_syncEntryID.UUID, m_syncEntryID.journalID, context);
    if (!entry)
        return outcome;
    const QString prefix = m_syncEntryID.journalID + QLatin1Char('/') + m_syncEntryID.UUID + QLatin1Char('/');
    for (QMAttachment* attachment : entry->attachments()) {
        const QString identifier = attachment->identifier();
        // An attachment the reply does not mention is left alone, its mark included.
        if (identifier.isEmpty() || !infos.contains(identifier))
            continue;
        const QMWebMediaValidationInfo& info = infos[identifier];
        QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(identifier, m_syncEntryID.UUID, context);
        if (!moment || !moment->needsValidationValue())
            continue;
        // Clearing the mark is itself a store change, so even a matching file yields
        // `madeChanges`; otherwise the engine would not save the cleared mark.
        const auto clear = [&] {
            outcome = OperationResult::Kind::madeChanges;
            moment->setNeedsValidationValue(false);
        };
        const auto replace = [&] {
            QMSyncEngineLogInfo(
                "Found file on the attachment on the server that doesn't match the file we have on disk.");
            if (QMAttachment* copy = attachment->deepCopyAttachment()) {
                // The new change identifier makes the entry count as locally changed, so that the
                // copy gets uploaded with it.
                entry->replaceAttachment(attachment, copy);
                entry->updateChangeID();
            }
            clear();
        };
        // Without a server digest there is nothing to compare, so the attachment counts as
        // settled.
        if (!info.remoteMD5) {
            clear();
            continue;
        }
        // With no local bytes there is neither anything to check nor anything to upload in its
        // place, so the mark goes here too.
        const std::optional<QByteArray> data = attachment->hasDataValue() ? attachment->data() : std::nullopt;
        if (!data) {
            clear();
            continue;
        }
        if (info.isEncrypted) {
            // The local bytes can only be sealed like the server's file with the parameters in the
            // sample. Without it the question stays open and the mark remains.
            if (!info.bytes) {
                QMSyncEngineLogWarn(
                    "Unable to validate server data for encrypted attachment %@%@ because we had no data "
                    "sample",
                    prefix, identifier);
                continue;
            }
            // A missing crypto service is expressed as an error, so it takes the same path as a
            // failed validation.
            QMResult<bool> matches = m_cryptoService
                ? m_cryptoService->validateInputData(*data, *info.remoteMD5, *info.bytes)
                : QMResult<bool>(QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded));
            // An error means no verdict, unlike a result of false, which is a proven mismatch.
            // Replacing the attachment here would upload a file again that may be identical.
            if (!matches) {
                QMSyncEngineLogError("Unable to validate server data for encrypted attachment %@%@ due to error: %@",
                    prefix, identifier, matches.error().description());
                continue;
            }
            if (*matches)
                clear();
            else
                replace();
            continue;
        }
        // An empty md5 would differ from every server digest and force a needless replacement, so
        // the mark is kept instead.
        if (attachment->md5().isEmpty()) {
            QMSyncEngineLogInfo(
                "Unable to validate server data for plaintext attachment %@%@ because we have no local md5", prefix,
                identifier);
            continue;
        }
        // Digests are hexadecimal text, so "AB12" and "ab12" are the same value.
        if (attachment->md5().compare(*info.remoteMD5, Qt::CaseInsensitive) == 0)
            clear();
        else
            replace();
    }
    return outcome;
}
