#pragma once
// The real collaborators of the sync engine behind the interfaces it
// drives (QMSyncEngineCollaborators.h): the feed puller, the journal
// updater with its poll registration, the deferred-items processor, the
// user-key fetcher and the media clients. Each adapter owns its collaborator and only forwards;
// the default QMSyncEngineCollaboratorFactory makes them.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"
#include "core/sync/NetServices/Transfers/QMNSMediaClient.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItemsProcessor.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"
#include "core/sync/Sync/Feed/QMSyncFeedPuller.h"
#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <memory>
#include <mutex>

class QMCORESYNC_TESTING_EXPORT QMSyncEngineFeedPullerAdapter : public QMSyncEngineFeedPulling {
public:
    explicit QMSyncEngineFeedPullerAdapter(std::shared_ptr<QMSyncFeedPuller> puller);
    void start() override;
    void stop(std::function<void()> stopped) override;
    void pullEntries(const std::optional<QString>& journalID, const std::optional<QString>& targetCursor) override;
    QMSyncFeedPuller& puller() const { return *m_puller; }

private:
    std::shared_ptr<QMSyncFeedPuller> m_puller;
};

// While observing polls, "QMNetServicesPollNowNotification" on the given
// centre runs the updater's pollNow.
class QMCORESYNC_TESTING_EXPORT QMSyncEngineJournalUpdaterAdapter : public QMSyncEngineJournalUpdating {
public:
    QMSyncEngineJournalUpdaterAdapter(
        std::unique_ptr<QMSyncJournalUpdater> updater, platform::NotificationCenter& center);
    ~QMSyncEngineJournalUpdaterAdapter() override;
    void syncJournals(bool force) override;
    void cancelAllOperations() override;
    void setObservesPollNotifications(bool observes) override;
    void waitUntilAllOperationsAreFinished() override;
    void afterOperationsEnd(std::function<void()> done) override;
    QMSyncJournalPassResult result() const override;
    void resetJournalSyncCursorIfNecessary() override;
    void resetJournalSyncCursor() override;
    QMSyncJournalUpdater& updater() const { return *m_updater; }
    bool observesPollNotifications() const;

private:
    std::unique_ptr<QMSyncJournalUpdater> m_updater;
    platform::NotificationCenter& m_center;
    mutable std::mutex m_pollLock; // guards m_pollObservation
    platform::ObserverToken m_pollObservation;
};

class QMCORESYNC_TESTING_EXPORT QMSyncEngineDeferredItemsAdapter : public QMSyncEngineDeferredItemsProcessing {
public:
    explicit QMSyncEngineDeferredItemsAdapter(std::unique_ptr<QMSyncDeferredItemsProcessor> processor);
    void resume() override;
    void stop() override;

private:
    std::unique_ptr<QMSyncDeferredItemsProcessor> m_processor;
};

// Hands the fetcher's result to the engine as a QMUserKeyResult.
class QMCORESYNC_TESTING_EXPORT QMSyncEngineUserKeyFetcherAdapter : public QMSyncEngineUserKeyFetching {
public:
    explicit QMSyncEngineUserKeyFetcherAdapter(std::unique_ptr<QMUserKeyFetcher> fetcher);
    void fetchUserKey(const UserMasterKey& masterKey, const QMWebSession& session, Completion completion) override;
    static QMUserKeyResult engineResult(const QMUserKeyFetcher::UserKeyResult& result);

private:
    std::unique_ptr<QMUserKeyFetcher> m_fetcher;
};

// One media client; null (a client that could not be made) does nothing.
class QMCORESYNC_TESTING_EXPORT QMSyncEngineMediaClientAdapter : public QMSyncEngineMediaClient {
public:
    explicit QMSyncEngineMediaClientAdapter(std::shared_ptr<QMNSMediaClient> client);
    void resume() override;
    void invalidateAndCancel() override;
    void cancelAllRequests() override;
    int requestCount() const override;
    std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSMediaClientRequest>& request) override;
    const std::shared_ptr<QMNSMediaClient>& client() const { return m_client; }

private:
    std::shared_ptr<QMNSMediaClient> m_client;
};
