#pragma once
// The state and work of one sync engine behind QMSyncEngine. Blocks that
// outlive a call (observations, operations, completions) hold the core
// weakly and do nothing once it is gone.
//
// Locking: each lock guards only the fields listed under it and is never
// held while calling out (collaborators, notifications, operations), so
// no lock order exists between them. Store work happens in blocks on the
// engine's context.

#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Engine/QMSyncCompletionObservers.h"
#include "core/sync/Sync/Engine/QMSyncDirtyCheckBatcher.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/Engine/QMSyncEngineEnvironment.h"
#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullerDelegate.h"
#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QM_PFBlockObserver;

// The core is the host of its entry work (QMSyncEngineParts, which is also
// the entry upload client's delegate) and the delegate of its feed puller
// and journal updater.
class QMSyncEngineCore : public QMSyncEngineHost,
                         public QMSyncFeedPullerDelegate,
                         public QMSyncJournalUpdaterDelegate,
                         public std::enable_shared_from_this<QMSyncEngineCore> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    inline static const QString mediaUploadIdentifier = QStringLiteral("com.fern.media-upload");
    inline static const QString mediaDownloadIdentifier = QStringLiteral("com.fern.media-download");
    static constexpr int pollQueueLimit = 30;
    static constexpr double statusCountInterval = 0.25;

    QMSyncEngineCore(Passkey, const QMWebSession& session, platform::PersistentStoreCoordinator& coordinator,
        const QString& workingDirectory, const QString& sessionIdentifier, QMSyncEngineEnvironment environment);
    static std::shared_ptr<QMSyncEngineCore> create(const QMWebSession& session,
        platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
        const QString& sessionIdentifier, QMSyncEngineEnvironment environment);
    ~QMSyncEngineCore() override;

    // ---- Life cycle (QMSyncEngineCore.cpp) ----
    QMStatus start();
    // Cancels and invalidates at once; `stopped` runs once the feed puller,
    // the journal updater and the engine's queue have let go of the store
    // and the context's pending save is written (QMSyncEngine::stop).
    void stop(std::function<void()> stopped = {});
    bool isRunning() const override;
    bool syncIsOff() const;

    // ---- Settling (QMSyncEngineSettling.cpp) ----
    // Calls `settled` once the engine's entry work has come to rest: the
    // operations its queue holds have run, no dirty check waits for its
    // batch (while sync is on), every entry upload has its reply applied,
    // and the context's changes are saved. At the end of a stop when the
    // engine is not running. Any thread; `settled` runs on the engine's
    // queue, the context's or a stop's thread.
    void whenSettled(std::function<void()> settled);
    // The completion of a pass: `completion` gets the pass's status on the
    // main queue once the engine has settled.
    std::function<void(QMSyncCompletionHelperStatus)> afterSettling(
        std::function<void(QMSyncCompletionHelperStatus)> completion);
    void trackCompletion(
        const std::function<void()>& action, std::function<void(QMSyncCompletionHelperStatus)> completion);
    void observeNextSyncCompletion(std::function<void(QMSyncCompletionHelperStatus)> completion);
    void noteUploadSubmitted(const QMNSEntryUploadRequest& request) override;
    void noteUploadEnded(const QMNSEntryUploadRequest& request) override;
    bool wasUploadSubmitted(const QMNSEntryUploadRequest& request) const override;
    void noteUploadFailed(const QMNSEntryUploadRequest& request) override;

    // ---- Entry points (QMSyncEngineEntryPoints.cpp) ----
    void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor) override;
    void syncJournalsNow(bool forceSync) override;
    void syncJournalsNowAndWait(bool forceSync, std::function<void(bool)> completion);
    void processPendingSyncRequestsNow(std::function<void()> completion);
    std::shared_ptr<QMNSProgress> requestMedia(const QMMediaDownloadRequest& request);
    void handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion);
    // Calls and forgets the handler kept for `identifier`, if any.
    void finishEventsForBackgroundURLSession(const QString& identifier);
    void enqueueEntryFetch(const QString& journalID, const QString& entryID, std::function<void()> completion,
        QMSyncEngine::QueuePriority priority, bool forceDropLocalState);
    void resetJournalSyncCursor();
    void addOperation(const std::shared_ptr<platform::Operation>& operation);
    void enqueueWork(QMSyncEngineCollaboratorFactory::Work work);
    void runOnContext(QMSyncEngineCollaboratorFactory::ContextWork work);
    void enqueueDirtyScan();
    void enqueueDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers);
    void scheduleStatusCounts() override;
    void refreshStatusCounts();
    void reactToStatusChange();

    // ---- Triggers (QMSyncEngineTriggers.cpp) ----
    void setObserversEnabled(bool enabled);
    bool observersEnabled() const;
    void contextDidSave(const platform::Notification& notification);
    void pollManagerSaysPollNow();
    void cryptoKeysWereImported();
    void reachabilityStatusDidChange();
    void lowDataModeStatusDidChange();
    void cellularSettingDidChange(const QString& keyPath);
    void optimizeDeviceStorageDidChange(bool optimize);

    // ---- Media clients (QMSyncEngineCore.cpp) ----
    using MediaClientKind = QMSyncEngineCollaboratorFactory::MediaClientKind;
    // The client of `kind`, made on first use; null when it cannot be made.
    std::shared_ptr<QMSyncEngineMediaClient> mediaClient(MediaClientKind kind);
    // Invalidates, cancels and drops the three media clients.
    void dropMediaClients();
    void resumeMediaClients();
    std::shared_ptr<QMNSEntryUploadClient> entryUploadClient() override;

    // ---- QMSyncEngineHost (QMSyncEngineDelegates.cpp) ----
    platform::OperationQueue& syncQueue() override;
    std::shared_ptr<platform::ManagedObjectContext> syncContext() override;
    std::shared_ptr<QMSyncCryptoService> cryptoService() override;
    QMWebSession session() const override;
    std::shared_ptr<QMNetServicesStatus> netServicesStatus() override;
    void addPendingDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers) override;
    void enqueueMediaUploadScan(const QList<QMSyncEntryIdentifier>& entryIDs) override;
    void enqueueThumbnailDownloadScan(const QMSyncEntryIdentifier& entryID) override;
    void enqueueSyncMediaDownloadScan(const QMSyncEntryIdentifier& entryID) override;
    void notePullReceivedData() override;
    void notePullError(const QMError& error) override;
    void completePullHelpers(QMSyncCompletionHelperType finished) override;
    QDateTime now() const override { return m_env.clock->now(); }

    // ---- QMSyncFeedPullerDelegate (QMSyncEngineDelegates.cpp) ----
    void feedPullerDidBecomeActive(QMSyncFeedPuller& puller) override;
    void feedPullerDidReceive(QMSyncFeedPuller& puller, const QMSyncFeedParser::Records& records,
        const QString& journalID, PageCompletion completion) override;
    void feedPullerDidAddJournals(QMSyncFeedPuller& puller, const QSet<QString>& journalIDs) override;
    void feedPullerDidFinishWithErrors(QMSyncFeedPuller& puller, const QList<QMError>& errors) override;

    // ---- QMSyncJournalUpdaterDelegate (QMSyncEngineDelegates.cpp) ----
    // The recovery from journal-sync errors arrives with its own work;
    // until then the errors are logged.
    void handleJournalSyncErrors(const QList<QMError>& errors) override;
    void syncEntriesNow() override;
    void completePullHelpers(bool finished, QMSyncCompletionHelperType type) override;

    QMSyncEngineCollaboratorFactory::Inputs inputs();
    // The media transfer's view of the engine.
    QMSyncEngineMediaTransfer::Host mediaHost();
    QString decryptedMediaDirectory() const;
    QString entryUploadsWorkingDirectory() const;

    // Fixed at construction.
    const QMWebSession m_session;
    platform::PersistentStoreCoordinator& m_coordinator;
    const QString m_workingDir;
    const QString m_sessionIdentifier;
    std::optional<QMError> m_workingDirError;
    QMSyncEngineEnvironment m_env;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    std::shared_ptr<QMSyncEngineCollaboratorFactory> m_factory;
    std::shared_ptr<QMManagedObjectContext> m_context;
    std::shared_ptr<QMSyncEngineParts> m_entryWork;
    std::shared_ptr<QMSyncEngineMediaTransfer> m_media;
    std::unique_ptr<platform::OperationQueue> m_queue;
    std::shared_ptr<QMSyncCompletionObservers> m_completionObservers;
    std::shared_ptr<QMSyncDirtyCheckBatcher> m_dirtyChecks;
    // The entries advances changed, waiting for their thumbnail and media
    // download scans: one scan of each kind takes a burst of them.
    const std::shared_ptr<QMSyncEntryScanBurst> m_uploadScanBurst = std::make_shared<QMSyncEntryScanBurst>();
    const std::shared_ptr<QMSyncEntryScanBurst> m_thumbnailScanBurst = std::make_shared<QMSyncEntryScanBurst>();
    const std::shared_ptr<QMSyncEntryScanBurst> m_mediaScanBurst = std::make_shared<QMSyncEntryScanBurst>();
    std::shared_ptr<QMBlockThrottle> m_statusCountThrottle;
    std::shared_ptr<QMSyncEngineFeedPulling> m_feedPuller;
    std::shared_ptr<QMSyncEngineJournalUpdating> m_journalUpdater;
    std::shared_ptr<QMSyncEngineRequestsProcessing> m_syncRequestsProcessor;
    std::shared_ptr<QMSyncEngineDeferredItemsProcessing> m_deferredItemsProcessor;
    std::shared_ptr<QMSyncEngineUserKeyFetching> m_userKeyFetcher;

    // _isRunning, and the stops still letting go of the store with the
    // completions that wait for them.
    mutable std::mutex m_runningLock;
    bool m_isRunning = false;
    int m_stopsInFlight = 0;
    std::vector<std::function<void()>> m_stopCompletions;
    std::shared_ptr<QMSyncEngineCore> m_stopKeepAlive;
    // The stop suspended the queue once its work had ended; the next start
    // drops what came meanwhile and resumes it. Under m_runningLock.
    bool m_queueHeldByStop = false;

    // What settling waits for: uploads handed to the client by absolute
    // identifier (the latest request of each), and the callers waiting.
    mutable std::mutex m_settleLock;
    QHash<QString, const QMNSEntryUploadRequest*> m_uploadsInFlight;
    // The change ID of each entry's last upload handed over that did not
    // fail, while the engine runs.
    QHash<QString, QString> m_submittedChangeIDs;
    std::vector<std::function<void()>> m_settleWaiters;
    bool m_settleCheckQueued = false;

    // The clients, made and dropped from entry points, triggers and stop().
    mutable std::mutex m_clientsLock;
    std::shared_ptr<QMNSEntryUploadClient> m_entryUploadClient;
    std::shared_ptr<QMSyncEngineMediaClient> m_mediaUploadClient;
    std::shared_ptr<QMSyncEngineMediaClient> m_mediaDownloadClient;
    std::shared_ptr<QMSyncEngineMediaClient> m_thumbnailDownloadClient;

    // Handlers of background session events by session identifier.
    mutable std::mutex m_sessionEventsLock;
    QHash<QString, std::function<void()>> m_sessionEventHandlers;

    // The observations switched by observersEnabled.
    mutable std::mutex m_observationLock;
    bool m_observersEnabled = false;
    std::vector<platform::ObserverToken> m_observerTokens;
    std::vector<std::shared_ptr<QM_PFBlockObserver>> m_observerObjects;

    std::atomic<bool> m_hasCheckedCloudKitForMasterKey = false;

    // For the engine's whole life.
    platform::ObserverToken m_cellularObservation;
    platform::ObserverToken m_statusObservation;

private:
    // Runs `stopped` now, or with the stop under way.
    void afterStop(std::function<void()> stopped);
    // The end of a stop, on a global queue: the pending save is written.
    void finishStop();
    // The stop's waiting, step by step, without blocking a thread: the
    // journal updater's work, then the queue's, then the pending save.
    static void continueStop(const std::weak_ptr<QMSyncEngineCore>& weak, void (QMSyncEngineCore::*step)());
    void letGoOfStore();
    void afterEngineWork();
    void flushAndFinishStop();
    void afterQueueEnds(std::function<void()> done);
    // On the context's queue: the throttled save, if any, happens now.
    void flushContextSave();
    void scheduleSettleCheck();
    void checkSettled();
    bool queueHoldsOtherWork() const;
    bool entryWorkInFlight() const;
    void handleUserKeyResult(const QMUserKeyResult& result);
    void fetchUserKeyIfPossible();
    void fetchUserKey(const UserMasterKey& masterKey);
    // The end of the cloud look-up that a missing user key started.
    void handleCloudKitMasterKey(const std::optional<UserMasterKey>& key, const std::optional<QMError>& error);
    void enqueueStartWork();
};
