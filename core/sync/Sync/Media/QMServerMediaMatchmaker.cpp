// Working off fulfilment rows in batches: obtaining each media file, importing it into matching
// attachments, and marking the row.
#include "core/sync/Sync/Media/QMServerMediaMatchmaker.h"

#include "core/foundation/Files/QMWholeFile.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/model/UsageEvents/QMMediaTransferEvents.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Sessions/QMNSFileDownload.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Media/QMAttachmentDataUpdater.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <future>
#include <mutex>

#include <sys/stat.h>

namespace {

// 1 MiB, or 1048576 bytes: a larger error document is not read into memory.
constexpr qint64 kMatchmakerErrorDocumentLimit = 1024 * 1024;

// Formats identifiers for the log: a and b become ["a", "b"], and an empty list becomes [].
QString quotedIdentifiers(const QStringList& identifiers)
{
    QStringList quoted;
    for (const QString& identifier : identifiers)
        quoted.append(QLatin1Char('"') + identifier + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QMServerMediaMatchmaker::QMServerMediaMatchmaker(std::shared_ptr<QMWebClient> client, QString cacheDirectory,
    std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMSyncCryptoService> cryptoService)
    : m_client(std::move(client))
    , m_cacheDirectory(QDir::cleanPath(cacheDirectory))
    , m_context(std::move(context))
    , m_cryptoService(std::move(cryptoService))
{
    // Builds a crypto service from the context's own store when none was passed in. With neither a
    // service nor a coordinator the member stays null, and recoverIntoCache then keeps the bytes
    // as they came.
    if (!m_cryptoService && m_context->persistentStoreCoordinator())
        m_cryptoService = std::make_shared<QMSyncCryptoService>(
            *m_context->persistentStoreCoordinator(), std::make_shared<CryptoKeyManagerSyncStore>());
    // The default way of obtaining a file. It captures a bare this, so the function may only be
    // called while the matchmaker lives.
    m_recovery = [this](const QString& identifier, const QString& destination) {
        return downloadFromServer(identifier, destination);
    };
}

QString QMServerMediaMatchmaker::cacheFilePath(const QString& identifier) const
{
    // A hash of the server's text: no identifier can name a path.
    return QDir(m_cacheDirectory).filePath(qm_SHA256(identifier.toUtf8()));
}

// The suffix gives media that arrived in the clear its own file. The name alone thus tells a later
// run how the bytes came, which decides whether they may go to an encrypted journal.
QString QMServerMediaMatchmaker::unencryptedCacheFilePath(const QString& identifier) const
{
    return cacheFilePath(identifier) + QStringLiteral(".plain");
}

// Decides whether processMatch keeps a row for a later batch or gives it up for good. The domain
// counts as much as the code: 401 is temporary in the HTTP and web domains, but the same number
// from any other domain is final.
bool QMServerMediaMatchmaker::isTemporaryError(const QMError& error)
{
    const int code = error.code();
    const bool retryable = code == QMHTTPStatusBadRequest || code == QMHTTPStatusUnauthorized
        || code == QMHTTPStatusForbidden || code == QMHTTPStatusRetryableMediaError || QMHTTPStatusIsServerError(code);
    if (error.domain() == QMHTTPErrorDomain)
        return retryable;
    // Only the web domain has client-side codes, so they are tested here and not for plain HTTP
    // errors.
    if (error.domain() == QMWebErrorDomain)
        return retryable || QMWebErrorCodeIsClientSide(code);
    return false;
}

// Counts attachments by distinct identifier and media only where they repaired something.
// Successes with a, b and with b, a success with no attachments, and one failure read as 4
// processed, 2 local media repaired from 2 media, 1 error, 0 temporary errors.
QString QMServerMediaMatchmaker::summary(const QList<Modification>& modifications)
{
    QSet<QString> repaired;
    int mediaUsed = 0, failures = 0, temporary = 0;
    for (const Modification& modification : modifications) {
        switch (modification.kind) {
        case Modification::Kind::success:
            for (const QString& identifier : modification.attachmentIDs)
                repaired.insert(identifier);
            if (!modification.attachmentIDs.isEmpty())
                ++mediaUsed;
            break;
        case Modification::Kind::failure:
            ++failures;
            break;
        case Modification::Kind::temporaryError:
            ++temporary;
            break;
        }
    }
    return QStringLiteral("%1 possible deleted media fulfillments from the server were processed. %2 local media were "
                          "repaired from %3 media from the server. %4 errors occurred. %5 temporary errors occurred.")
        .arg(modifications.size())
        .arg(repaired.size())
        .arg(mediaUsed)
        .arg(failures)
        .arg(temporary);
}

// Runs one task per identifier on the global queue and returns when all have finished, the
// modifications standing in the order of finishing. A failed match is an entry in the list; only a
// failed batch fetch makes the call itself fail. It must not be called on the context's queue,
// which the tasks need while it waits.
QMResult<QList<QMServerMediaMatchmaker::Modification>> QMServerMediaMatchmaker::processPossibleFulfillments(
    int batchSize)
{
    const QMResult<QStringList> batch = QMPossibleDeletedMediaFulfillmentMatch::fetchMatchBatch(batchSize, *m_context);
    if (!batch)
        return batch.error();
    struct Collected {
        std::mutex mutex;
        QList<Modification> modifications;
        std::promise<void> done;
        qsizetype remaining = 0;
    };
    // Shared by every task: the last one still holds the mutex when it wakes the caller, so the
    // state must not vanish when this function returns.
    auto collected = std::make_shared<Collected>();
    collected->remaining = batch->size();
    // In an empty batch no task would fulfil the promise, so the wait is skipped.
    if (collected->remaining > 0) {
        for (const QString& identifier : *batch) {
            // The bare this is valid throughout because the function waits for the last task
            // before it returns.
            platform::DispatchQueue::global(platform::QualityOfService::Utility).async([this, identifier, collected] {
                Modification modification = processMatch(identifier);
                // Locked only after processMatch is done, so the downloads and imports run side by
                // side and just the bookkeeping takes turns.
                std::lock_guard lock(collected->mutex);
                collected->modifications.append(std::move(modification));
                if (--collected->remaining == 0)
                    collected->done.set_value();
            });
        }
        collected->done.get_future().wait();
    }
    QMLogInfo("[Server Media Matchmaker] %@", summary(collected->modifications));
    return collected->modifications;
}

// Turns one identifier into one of three outcomes. Success and final failure both delete the row
// and its cached file; a temporary error leaves both, so that a later batch can take the match up
// again.
QMServerMediaMatchmaker::Modification QMServerMediaMatchmaker::processMatch(const QString& identifier)
{
    QMResult<QStringList> repaired = repairMedia(identifier);
    // An empty list is a success too: the file was obtained but no attachment took it, and the
    // match is still finished with.
    if (repaired) {
        QMLogInfo("[Server Media Matchmaker] %@ were repaired by match with ID: %@. Repaired attachment IDs: %@",
            QString::number(repaired->size()), identifier, quotedIdentifiers(*repaired));
        markRepaired(*repaired);
        deleteMatch(identifier);
        return { Modification::Kind::success, *repaired, std::nullopt };
    }
    const QMError& error = repaired.error();
    if (isTemporaryError(error)) {
        QMLogInfo("[Server Media Matchmaker] Temporary error processing possible media fulfillment match from server. "
                  "Identifier: %@. Error: %@",
            identifier, error.description());
        return { Modification::Kind::temporaryError, {}, error };
    }
    QMLogError("[Server Media Matchmaker] Error processing possible media fulfillment match from server. Will not try "
               "again. Identifier: %@. Error: %@",
        identifier, error.description());
    QMMediaTransferEvents::trackMediaMatchmakingError(
        error, QMMediaMatchmakingProcess::processingPossibleDeletedMediaFulfillment);
    // Without this the same hopeless match would come back in later batches.
    deleteMatch(identifier);
    return { Modification::Kind::failure, {}, error };
}

// Finds or obtains the file, computes its digest and imports it into the attachments with that
// digest. Returns the identifiers of those that took it, possibly none.
QMResult<QStringList> QMServerMediaMatchmaker::repairMedia(const QString& identifier)
{
    // What came down in the clear is kept apart from what came as a blob:
    // only opened blobs may become the data of an encrypted journal's media.
    QString cachePath = cacheFilePath(identifier);
    bool unencrypted = false;
    // A file left by an earlier run that ended in a temporary error is used again, whichever of
    // the two names it has; only when neither exists is the server asked.
    if (!QFileInfo::exists(cachePath)) {
        if (QFileInfo::exists(unencryptedCacheFilePath(identifier))) {
            unencrypted = true;
        } else {
            QMResult<bool> recovered = recoverIntoCache(identifier);
            if (!recovered)
                return recovered.error();
            unencrypted = *recovered;
        }
        if (unencrypted)
            cachePath = unencryptedCacheFilePath(identifier);
    }
    QFile cached(cachePath);
    if (!cached.open(QIODevice::ReadOnly))
        return QMError::withDescription(QMCocoaErrorDomain, QMFileReadNoSuchFileError, cached.errorString());
    // The cache holds opened contents, so this is the digest of the media itself, the value
    // importMedia looks for in the attachments' md5.
    const QMResult<QString> digest = qm_MD5(cached);
    cached.close();
    if (!digest)
        return digest.error();
    QMResult<QStringList> imported = importMedia(*digest, cachePath, unencrypted);
    if (!imported)
        return imported.error();
    // Back to the context's queue, since records are read and changed here. Only attachments whose
    // import succeeded are in the list, so the entries of failed ones keep their change ID.
    m_context->performAndWait([&] {
        for (QMAttachment* attachment : QMAttachment::existingAttachments(*imported, *m_context)) {
            if (QMEntry* entry = attachment->entry()) {
                entry->updateChangeID();
                saveThrottled(*m_context);
            } else {
                QMLogError("[Server Media Matchmaker] Could not update entry change ID for attachment with id %@ "
                           "because it had no entry.",
                    attachment->identifier().isNull() ? QStringLiteral("(null)") : attachment->identifier());
            }
        }
    });
    return imported;
}

// Obtains the media, opens it if it is encrypted and puts it into the cache. The value tells
// whether it came in the clear, and so under which name it lies; every failure is returned as an
// error.
QMResult<bool> QMServerMediaMatchmaker::recoverIntoCache(const QString& identifier)
{
    if (QMStatus folder = QMPreparePrivateFolder(m_cacheDirectory); !folder)
        return folder.error();
    const QMResult<QString> download = tempFilePathInDirectory(m_cacheDirectory);
    if (!download)
        return download.error();
    // Removes the raw download on every way out, so only the opened file stays in the cache
    // folder.
    const auto removeDownload = qScopeGuard([&] { QFile::remove(*download); });
    if (QMStatus recovered = m_recovery(identifier, *download); !recovered)
        return recovered.error();
    QMResult<QByteArray> bytes = QMReadWholeFile(*download);
    if (!bytes)
        return bytes.error();
    // Has to be judged on the bytes as received, since after decryption nothing in them would show
    // how they came.
    const bool unencrypted = !QMSyncSymmetricCryptor::isDataEncrypted(*bytes);
    const QString cachePath = unencrypted ? unencryptedCacheFilePath(identifier) : cacheFilePath(identifier);
    QMResult<QByteArray> opened = m_cryptoService
        ? m_cryptoService->decryptDataWithEmbeddedKeyInfo(*bytes, false, QMSyncBlobPurpose::media)
        : QMResult<QByteArray>(*bytes);
    if (!opened)
        return opened.error();
    // Written under a unique name, then moved into place whole.
    const QMResult<QString> plain = tempFilePathInDirectory(m_cacheDirectory);
    if (!plain)
        return plain.error();
    QFile file(*plain);
    // A short write counts as a failure as well. The partial file is removed and never gets the
    // cache name, whose mere existence repairMedia takes as a complete file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*opened) != opened->size()) {
        QFile::remove(*plain);
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, file.errorString());
    }
    file.close();
    // QFile::rename does not overwrite an existing file, so an old one has to go first.
    QFile::remove(cachePath);
    if (!QFile::rename(*plain, cachePath)) {
        QFile::remove(*plain);
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
            QStringLiteral("Could not move the recovered media to %1").arg(cachePath));
    }
    return unencrypted;
}

// Leaves the media at destinationPath on success. With any other status the file there holds the
// server's error document, which is used to build the returned error and is never taken for media.
QMStatus QMServerMediaMatchmaker::downloadFromServer(const QString& identifier, const QString& destinationPath)
{
    const QMURLRequest request = m_client->requestForMediaRecovery(identifier);
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    // This download uses a session configuration of its own, so the client's certificate
    // authorities must be handed over for it to accept the same servers.
    configuration.additionalCACertificates = m_client->certificateAuthorities();
    QMResult<QMNSFileDownloadResult> downloaded
        = QMNSDownloadToFile(configuration, QMHTTPRequestForURLRequest(request), destinationPath);
    if (!downloaded)
        return downloaded.error();
    if (downloaded->response.isSuccess())
        return {};
    // The server's error document, through the web error filter.
    QMDataTaskResult reply;
    QMURLResponse response;
    response.url = request.url;
    response.statusCode = downloaded->response.statusCode;
    response.headerFields = downloaded->response.headers;
    reply.response = response;
    // The size is checked before reading. If the document is too large or unreadable, the reply
    // simply has no body and is judged by its status and headers.
    if (QFileInfo(destinationPath).size() <= kMatchmakerErrorDocumentLimit) {
        if (QMResult<QByteArray> body = QMReadWholeFile(destinationPath))
            reply.data = *body;
    }
    QMResult<QByteArray> checked = QMResponseChecks::passthru(request, reply);
    if (!checked)
        return checked.error();
    // Reached when the filter accepts the reply. The status was still no success, so an error is
    // returned here too; an empty status would make recoverIntoCache cache the error document.
    return QMError(QMHTTPErrorDomain, QMHTTPStatusCode(downloaded->response.statusCode));
}

// Passes no explicit identifiers, so only attachments with this digest and no data are filled.
// Single failures are logged and tolerated: of three imports with one failing, two identifiers
// come back. Only when every one fails is the first error returned, and no waiting attachment
// gives an empty list.
QMResult<QStringList> QMServerMediaMatchmaker::importMedia(const QString& md5, const QString& path, bool unencrypted)
{
    auto updater
        = std::make_shared<QMAttachmentDataUpdater>(QList<QMSyncAttachmentIdentifier> {}, QStringList {}, m_context);
    // Must come before the update, which reads the flag when it picks the attachments.
    updater->setFileArrivedUnencrypted(unencrypted);
    const QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> results
        = updater->updateAttachmentsAndWait(md5, QUrl::fromLocalFile(path));
    QStringList succeeded;
    std::optional<QMError> firstFailure;
    for (const auto& result : results) {
        if (result.succeeded()) {
            succeeded.append(result.momentID);
            continue;
        }
        QMLogWarn("[Server Media Matchmaker] Error importing data for attachment: %@ with MD5: %@. Error: %@",
            result.momentID, md5, result.error->description());
        if (!firstFailure)
            firstFailure = result.error;
    }
    if (firstFailure && succeeded.isEmpty())
        return *firstFailure;
    return succeeded;
}

// Reports one repair event per identifier; the save is asked for only where the attachment is
// still in the store.
void QMServerMediaMatchmaker::markRepaired(const QStringList& attachmentIDs)
{
    m_context->performAndWait([&] {
        for (const QString& identifier : attachmentIDs) {
            QMMediaTransferEvents::trackAttachmentRepaired(QMMissingMediaRepairMethod::serverMatchmaking);
            if (QMAttachment::existingAttachmentWithIdentifier(identifier, *m_context))
                saveThrottled(*m_context);
        }
    });
}

// Drops the cached file first and the row second. Neither step reports to the caller: failures are
// logged, and a file that cannot be removed does not keep the row alive.
void QMServerMediaMatchmaker::deleteMatch(const QString& identifier)
{
    QFile cache(cacheFilePath(identifier));
    // At most one name is removed, the one for opened blobs coming first, in the same order in
    // which repairMedia looks them up.
    if (!cache.exists())
        cache.setFileName(unencryptedCacheFilePath(identifier));
    if (!cache.remove())
        QMLogError("[Server Media Matchmaker] Error deleting local data from match: %@. Error: %@", identifier,
            cache.errorString());
    m_context->performAndWait([&] {
        QMResult<QMPossibleDeletedMediaFulfillmentMatch*> row
            = QMPossibleDeletedMediaFulfillmentMatch::match(identifier, *m_context);
        if (!row) {
            QMLogError("[Server Media Matchmaker] Error deleting core data match: %@. Error: %@", identifier,
                row.error().description());
            return;
        }
        // A null row means the match is already gone, which is not an error.
        if (!*row)
            return;
        m_context->deleteObject(*row);
        if (QMStatus saved = m_context->save(); !saved)
            QMLogError("[Server Media Matchmaker] Error deleting core data match: %@. Error: %@", identifier,
                saved.error().description());
    });
}
