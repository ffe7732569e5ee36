// The engine's entry points: adding named operations, syncing entries and journals now, and
// processing pending sync requests.
#include "core/sync/Sync/Engine/QMSyncEngineCore.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

std::shared_ptr<QMBlockOperation> namedBlock(const QString& name, std::function<void()> block)
{
    std::shared_ptr<QMBlockOperation> operation = QMBlockOperation::create(std::move(block));
    operation->setName(name);
    return operation;
}

} // namespace

void QMSyncEngineCore::addOperation(const std::shared_ptr<platform::Operation>& operation)
{
    if (operation)
        m_queue->addOperation(operation);
}

void QMSyncEngineCore::enqueueWork(QMSyncEngineCollaboratorFactory::Work work)
{
    addOperation(m_factory->makeOperation(inputs(), work));
}

void QMSyncEngineCore::runOnContext(QMSyncEngineCollaboratorFactory::ContextWork work)
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    m_context->perform([weak, work] {
        if (auto self = weak.lock())
            self->m_factory->runOnContext(self->inputs(), work);
    });
}

void QMSyncEngineCore::syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor)
{
    using Work = QMSyncEngineCollaboratorFactory::Work;
    using ContextWork = QMSyncEngineCollaboratorFactory::ContextWork;
    if (syncIsOff())
        return;
    if (!isRunning()) {
        QMLogInfo("Received a call to QMSyncEngine.syncEntriesNow(); ignoring because sync is not configured");
        return;
    }
    m_completionObservers->observeActive(QMSyncCompletionHelperType::EntryPull);
    enqueueWork(Work::thumbnailDownloadScan);
    enqueueWork(Work::resumeStoredMediaDownloads);
    enqueueWork(Work::mediaDownloadScan);
    m_feedPuller->pullEntries(journalID, cursor);
    enqueueDirtyScan();
    runOnContext(ContextWork::processEntryDownloadRequests);
    runOnContext(ContextWork::validateServerMedia);
    enqueueWork(Work::mediaUploadScan);
    enqueueWork(Work::pullUnreadMarkers);
    enqueueWork(Work::unifiedFeedPull);
    scheduleStatusCounts();
}

void QMSyncEngineCore::syncJournalsNow(bool forceSync)
{
    if (syncIsOff())
        return;
    if (!isRunning()) {
        QMSyncEngineLogInfo(
            "Received a call to QMSyncEngine.syncJournalsNow(); ignoring because sync is not configured");
        return;
    }
    m_completionObservers->observeActive(QMSyncCompletionHelperType::Journal);
    m_journalUpdater->syncJournals(forceSync);
}

void QMSyncEngineCore::syncJournalsNowAndWait(bool forceSync, std::function<void(bool)> completion)
{
    const auto answer = [&completion](bool value) {
        if (completion)
            completion(value);
    };
    if (syncIsOff())
        return answer(false);
    if (!isRunning()) {
        QMSyncEngineLogInfo(
            "Received a call to QMSyncEngine.syncJournalsNow(); ignoring because sync is not configured");
        return answer(false);
    }
    m_journalUpdater->syncJournals(forceSync);
    // The wait blocks, so it happens off the caller's thread.
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([updater = m_journalUpdater, completion = std::move(completion)] {
            updater->waitUntilAllOperationsAreFinished();
            const QMSyncJournalPassResult result = updater->result();
            if (completion)
                completion(result.updatedLocalJournals || result.gotNewJournalKeys);
        });
}

void QMSyncEngineCore::processPendingSyncRequestsNow(std::function<void()> completion)
{
    if (!m_syncRequestsProcessor->isRunning()) {
        if (completion)
            completion();
        return;
    }
    m_syncRequestsProcessor->processNow(std::move(completion));
}

std::shared_ptr<QMNSProgress> QMSyncEngineCore::requestMedia(const QMMediaDownloadRequest& request)
{
    if (syncIsOff() || !isRunning())
        return nullptr;
    if (request.requestReason != QMMediaDownloadRequest::Reason::sync)
        QMSyncEngineLogInfo("Requesting media download: %@", request.description());
    return m_factory->mediaDownloadScan(inputs(), request);
}

void QMSyncEngineCore::handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion)
{
    if (identifier != mediaUploadIdentifier && identifier != mediaDownloadIdentifier)
        return;
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    addOperation(namedBlock(
        QStringLiteral("backgroundURLSessionHandler"), [weak, identifier, completion = std::move(completion)] {
            auto self = weak.lock();
            if (!self)
                return;
            std::lock_guard lock(self->m_sessionEventsLock);
            self->m_sessionEventHandlers.insert(identifier, completion);
        }));
}

void QMSyncEngineCore::finishEventsForBackgroundURLSession(const QString& identifier)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_sessionEventsLock);
        handler = m_sessionEventHandlers.take(identifier);
    }
    if (handler)
        handler();
}

void QMSyncEngineCore::enqueueEntryFetch(const QString& journalID, const QString& entryID,
    std::function<void()> completion, QMSyncEngine::QueuePriority priority, bool forceDropLocalState)
{
    std::shared_ptr<platform::Operation> fetch
        = m_entryWork->enqueueEntryFetch(journalID, entryID, std::nullopt, priority, forceDropLocalState);
    if (!completion)
        return;
    if (!fetch) {
        completion();
        return;
    }
    // The fetch's own completion hands its result on; this one tells the
    // caller the fetch has run.
    std::shared_ptr<QMBlockOperation> done = namedBlock(QStringLiteral("entryFetchCompletion"), std::move(completion));
    done->addDependency(fetch);
    addOperation(done);
}

void QMSyncEngineCore::resetJournalSyncCursor()
{
    // Asked for by the front end: the cursor goes whether or not this
    // device holds a master key.
    m_journalUpdater->resetJournalSyncCursor();
    syncJournalsNow(false);
}

void QMSyncEngineCore::enqueueDirtyScan()
{
    m_entryWork->enqueueDirtyScan();
}

void QMSyncEngineCore::enqueueDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers)
{
    for (const QMSyncEntryIdentifier& identifier : identifiers)
        m_entryWork->enqueueDirtyCheck(identifier);
    // A settling pass waited for this batch; it now waits behind it.
    scheduleSettleCheck();
}

void QMSyncEngineCore::scheduleStatusCounts()
{
    m_statusCountThrottle->scheduleWork();
}

void QMSyncEngineCore::refreshStatusCounts()
{
    QMNetServicesStatus* board = m_env.statusBoard();
    if (!board)
        return;
    std::shared_ptr<QMNSEntryUploadClient> entryClient = entryUploadClient();
    std::shared_ptr<QMSyncEngineMediaClient> upload, download, thumbnails;
    {
        std::lock_guard lock(m_clientsLock);
        upload = m_mediaUploadClient;
        download = m_mediaDownloadClient;
        thumbnails = m_thumbnailDownloadClient;
    }
    const int mediaUploads = upload ? upload->requestCount() : 0;
    const int mediaDownloads
        = (download ? download->requestCount() : 0) + (thumbnails ? thumbnails->requestCount() : 0);
    board->setEntryUploadCount(entryClient ? entryClient->uploadCount() : 0);
    board->setMediaUploadCount(mediaUploads);
    board->setMediaDownloadCount(mediaDownloads);
    if (mediaUploads > 0)
        board->setMediaState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
    if (mediaDownloads > 0)
        board->setMediaState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
}

void QMSyncEngineCore::reactToStatusChange()
{
    QMNetServicesStatus* board = m_env.statusBoard();
    if (!board)
        return;
    using Kind = QMNetServicesStatusValue::Kind;
    switch (board->summaryStatus().kind()) {
    case Kind::uploading:
    case Kind::checking:
    case Kind::active:
    case Kind::pending:
        return;
    case Kind::idle:
    case Kind::error:
    case Kind::paused:
    case Kind::disabled:
    case Kind::unknown:
        break;
    }
    std::weak_ptr<QMSyncCompletionObservers> observers = m_completionObservers;
    m_env.mainQueue([observers] {
        if (auto alive = observers.lock())
            alive->completePullHelpers(QMSyncCompletionHelperType::Overall);
    });
}
