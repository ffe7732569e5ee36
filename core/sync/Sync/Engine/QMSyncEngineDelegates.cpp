// The engine in the roles its collaborators see: the host of its entry
// work, and the delegate of its feed puller and journal updater.

#include "core/sync/Sync/Engine/QMSyncEngineCore.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedPuller.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include <QDir>

// ---- QMSyncEngineHost ----

platform::OperationQueue& QMSyncEngineCore::syncQueue()
{
    return *m_queue;
}

std::shared_ptr<platform::ManagedObjectContext> QMSyncEngineCore::syncContext()
{
    return m_context;
}

std::shared_ptr<QMSyncCryptoService> QMSyncEngineCore::cryptoService()
{
    return std::dynamic_pointer_cast<QMSyncCryptoService>(m_cryptoService);
}

QMWebSession QMSyncEngineCore::session() const
{
    return m_session;
}

std::shared_ptr<QMNetServicesStatus> QMSyncEngineCore::netServicesStatus()
{
    // The board belongs to the net services, which outlive every engine:
    // the pointer is shared without ownership.
    QMNetServicesStatus* board = m_env.statusBoard();
    return board ? std::shared_ptr<QMNetServicesStatus>(std::shared_ptr<void>(), board) : nullptr;
}

void QMSyncEngineCore::addPendingDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers)
{
    m_dirtyChecks->add(identifiers);
}

void QMSyncEngineCore::enqueueMediaUploadScan(const QList<QMSyncEntryIdentifier>& entryIDs)
{
    // The entries of a feed page's advances wait for one scan together: a
    // scan between two advances of a page would also make the page's
    // look-ups be fetched again.
    const std::shared_ptr<platform::Operation> scan = m_factory->makeMediaUploadScan(inputs(), m_uploadScanBurst);
    bool enqueues = false;
    for (const QMSyncEntryIdentifier& entryID : entryIDs)
        enqueues = m_uploadScanBurst->add(entryID, scan) || enqueues;
    if (scan && enqueues)
        addOperation(scan);
}

void QMSyncEngineCore::enqueueThumbnailDownloadScan(const QMSyncEntryIdentifier& entryID)
{
    const std::shared_ptr<platform::Operation> scan
        = m_factory->makeThumbnailDownloadScan(inputs(), m_thumbnailScanBurst);
    if (scan && m_thumbnailScanBurst->add(entryID, scan))
        addOperation(scan);
}

void QMSyncEngineCore::enqueueSyncMediaDownloadScan(const QMSyncEntryIdentifier& entryID)
{
    // Asked for each entry as the network allows it now; the scan that takes
    // the entry asks for each journal's entries together.
    const QMMediaDownloadRequest request = QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::sync);
    const std::shared_ptr<platform::Operation> scan
        = m_factory->makeMediaDownloadScan(inputs(), request, m_mediaScanBurst);
    if (scan && m_mediaScanBurst->add(entryID, scan))
        addOperation(scan);
}

QString QMSyncEngineCore::decryptedMediaDirectory() const
{
    return QDir(m_workingDir).filePath(QStringLiteral("DecryptedMedia"));
}

QMSyncEngineMediaTransfer::Host QMSyncEngineCore::mediaHost()
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    QMSyncEngineMediaTransfer::Host host;
    host.context = m_context;
    host.addOperation = [weak](std::shared_ptr<platform::Operation> operation) {
        if (auto self = weak.lock())
            self->addOperation(operation);
    };
    host.mediaClient = [weak](QMSyncEngineMediaTransfer::ClientKind kind) -> std::shared_ptr<QMSyncEngineMediaClient> {
        auto self = weak.lock();
        if (!self)
            return nullptr;
        switch (kind) {
        case QMSyncEngineMediaTransfer::ClientKind::upload:
            return self->mediaClient(MediaClientKind::upload);
        case QMSyncEngineMediaTransfer::ClientKind::download:
            return self->mediaClient(MediaClientKind::download);
        case QMSyncEngineMediaTransfer::ClientKind::thumbnailDownload:
            break;
        }
        return self->mediaClient(MediaClientKind::thumbnailDownload);
    };
    host.cryptoService = [weak]() -> std::shared_ptr<QMSyncCryptoService> {
        auto self = weak.lock();
        return self ? self->cryptoService() : nullptr;
    };
    host.statusBoard = m_env.statusBoard;
    host.clock = m_env.clock;
    host.scheduleStatusCounts = [weak] {
        if (auto self = weak.lock())
            self->scheduleStatusCounts();
    };
    host.syncJournalsNow = [weak] {
        if (auto self = weak.lock())
            self->syncJournalsNow(false);
    };
    host.finishSessionEvents = [weak](const QString& identifier) {
        if (auto self = weak.lock())
            self->finishEventsForBackgroundURLSession(identifier);
    };
    host.networkMonitor = m_env.networkMonitor;
    host.settings = m_env.settings;
    host.optimizesDeviceStorage = [prefs = m_env.prefs] {
        QMPrefs* shared = prefs ? prefs() : nullptr;
        return shared && shared->optimizeDeviceStorage();
    };
    host.decryptedMediaDirectory = decryptedMediaDirectory();
    return host;
}

void QMSyncEngineCore::notePullReceivedData()
{
    m_completionObservers->notePullReceivedData();
}

void QMSyncEngineCore::notePullError(const QMError& error)
{
    m_completionObservers->notePullError(error);
}

void QMSyncEngineCore::completePullHelpers(QMSyncCompletionHelperType finished)
{
    m_completionObservers->completePullHelpers(finished);
}

// ---- QMSyncFeedPullerDelegate ----

void QMSyncEngineCore::feedPullerDidBecomeActive(QMSyncFeedPuller&)
{
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->setEntryDownloadState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::checking));
}

void QMSyncEngineCore::feedPullerDidReceive(
    QMSyncFeedPuller&, const QMSyncFeedParser::Records& records, const QString& journalID, PageCompletion completion)
{
    // A stopped engine applies no more pages; the page's cursor is let go
    // so that a later start pulls the journal again from its stored cursor.
    if (!isRunning()) {
        if (completion && !records.isEmpty() && records.last() && records.last()->cursor)
            completion(*records.last()->cursor);
        return;
    }
    m_entryWork->feedPullerDidReceive(records, journalID, std::move(completion));
}

void QMSyncEngineCore::feedPullerDidAddJournals(QMSyncFeedPuller&, const QSet<QString>&)
{
    using Work = QMSyncEngineCollaboratorFactory::Work;
    enqueueDirtyScan();
    enqueueWork(Work::mediaUploadScan);
    enqueueWork(Work::thumbnailDownloadScan);
    enqueueWork(Work::mediaDownloadScan);
}

void QMSyncEngineCore::feedPullerDidFinishWithErrors(QMSyncFeedPuller& puller, const QList<QMError>& errors)
{
    // After a stop the errors lead to no key fetches: the pull is over.
    if (!isRunning()) {
        m_completionObservers->completePullHelpers(QMSyncCompletionHelperType::EntryPull);
        return;
    }
    m_entryWork->feedPullerDidFinishWithErrors(errors, puller.managedJournalIDs());
}

// ---- QMSyncJournalUpdaterDelegate ----

void QMSyncEngineCore::handleJournalSyncErrors(const QList<QMError>& errors)
{
    if (errors.isEmpty())
        return;
    for (const QMError& error : errors)
        QMSyncEngineLogWarn("Journal sync failed: %@", error.description());
    // The one failure the engine repairs by itself: this device lacks the
    // user key. With the master key at hand the key is fetched again and
    // nothing is reported; without it the master key is what is missing.
    QMError toReport = errors.last();
    for (const QMError& error : errors) {
        if (!QMSyncErrorIs(error, QMSyncError::encryptionKeyNotFound))
            continue;
        if (m_session.authToken) {
            if (std::optional<UserMasterKey> masterKey = m_env.masterKeyFromKeychain(m_session.authToken->userID)) {
                fetchUserKey(*masterKey);
                return;
            }
        }
        toReport = QMSyncErrorMake(QMSyncError::masterKeyRequired);
    }
    // The master key may still be in the user's cloud copy: looked for once
    // per engine, and nothing is reported meanwhile.
    if (QMSyncErrorIs(toReport, QMSyncError::masterKeyRequired) && !m_hasCheckedCloudKitForMasterKey) {
        QMSyncEngineLogInfo("Checking CloudKit for master key");
        if (m_session.authToken) {
            std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
            m_env.masterKeyFromCloudKit(
                m_session.authToken->userID, [weak](std::optional<UserMasterKey> key, std::optional<QMError> error) {
                    if (auto self = weak.lock())
                        self->handleCloudKitMasterKey(key, error);
                });
        } else {
            m_hasCheckedCloudKitForMasterKey = true;
            QMSyncEngineLogInfo("No master key found in CloudKit");
        }
        return;
    }
    m_completionObservers->notePullError(toReport);
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->setJournalState(QMNetServicesStatusValue::error(toReport));
}

void QMSyncEngineCore::handleCloudKitMasterKey(
    const std::optional<UserMasterKey>& key, const std::optional<QMError>& error)
{
    m_hasCheckedCloudKitForMasterKey = true;
    if (key) {
        QMSyncEngineLogInfo("Downloaded master key from CloudKit.");
        m_env.saveMasterKey(*key);
        fetchUserKey(*key);
    } else if (error) {
        QMSyncEngineLogInfo("Error checking CloudKit for master key: %@", error->description());
    } else {
        QMSyncEngineLogInfo("No master key found in CloudKit");
    }
}

void QMSyncEngineCore::syncEntriesNow()
{
    syncEntriesNow(std::nullopt, std::nullopt);
}

void QMSyncEngineCore::completePullHelpers(bool finished, QMSyncCompletionHelperType type)
{
    if (finished)
        m_completionObservers->completePullHelpers(type);
}
