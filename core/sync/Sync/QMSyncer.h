#pragma once
// The sync front end: the net service through which the rest of the system
// drives entry and media sync. It owns at most one sync engine, made when the
// net services start it with a web session, started unless the user opted
// out of sync, stopped and started again as the opt-out changes, stopped and
// dropped by stop. Reset wipes the local sync bookkeeping. Immediate sync
// requests go to the engine; without one they complete at once with "no new
// data".
//
// Threads: start and stop steps run one at a time, in request order, on the
// process's one syncer queue; a start's completion runs there. A stop ends,
// and its completion runs, once the engine's stop has let go of the store
// (on a global queue when work was still under way). Reset runs on a
// private context's queue. The engine and session are guarded by a lock;
// requests are forwarded on the caller's thread.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
} // namespace platform

class QMCORESYNC_EXPORT QMSyncer : public QMNetService, public std::enable_shared_from_this<QMSyncer> {
public:
    // Makes a stopped engine for one session.
    using EngineFactory = std::function<std::shared_ptr<QMSyncEngine>(const QMWebSession& session,
        platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
        const QString& sessionIdentifier)>;
    // Whether the user has opted out of sync (default: the sync settings).
    using OptOutReader = std::function<bool()>;

    // A syncer that follows the user's opt-out: the observation begins from
    // a block queued on the main queue. `clock` tells whether sync is paused.
    static std::shared_ptr<QMSyncer> create(platform::PersistentStoreCoordinator& coordinator,
        EngineFactory makeEngine = {}, OptOutReader optedOut = {}, std::shared_ptr<QMClock> clock = QMClock::system());
    // A syncer that does not observe the opt-out (toggleSyncIfNeeded is
    // then its caller's).
    explicit QMSyncer(platform::PersistentStoreCoordinator& coordinator, EngineFactory makeEngine = {},
        OptOutReader optedOut = {}, std::shared_ptr<QMClock> clock = QMClock::system());
    ~QMSyncer() override;

    // The factory of syncers made without one; by default QMSyncEngine::make.
    static void setDefaultEngineFactory(EngineFactory factory);
    // The one serial queue of every syncer's start and stop steps.
    static platform::OperationQueue& syncerQueue();

    // QMNetService.
    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override { return QStringLiteral("QMSyncer"); }

    // The engine; null while there is none. Thread-safe.
    std::shared_ptr<QMSyncEngine> engine() const;
    void setEngine(std::shared_ptr<QMSyncEngine> engine);
    std::optional<QMWebSession> webSession() const;
    bool syncEnabled() const;
    bool syncActive() const;
    // "Sync" in the caches directory, made when missing; computed once.
    QString workingDirectory();

    // Stops the engine when the user opted out, starts a stopped one when
    // the user opted back in.
    void toggleSyncIfNeeded();

    using StatusCallback = QMSyncEngine::StatusCallback;
    void syncNow(StatusCallback completion = {});
    void pullEntriesNow(
        const std::optional<QString>& journalID, const std::optional<QString>& cursor, StatusCallback callback = {});
    void syncJournalsNow(bool forceSync, StatusCallback callback);
    // The awaitable journal sync: `completion` gets the status, "no new
    // data" at once without an engine.
    void syncJournalsNowAwaiting(bool forceSync, StatusCallback completion);
    void resyncEntry(const QString& journalID, const QString& entryID);
    void processPendingSyncRequestsNow(std::function<void()> completion);
    std::shared_ptr<QMNSProgress> requestMedia(const QMMediaDownloadRequest& request);
    void observeNextSyncCompletion(StatusCallback callback);
    void handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion);
    void resetJournalSyncCursor();

    // Deletes the sync bookkeeping, queued requests and deferred feed items;
    // clears every journal's sync identity and deletes placeholder and
    // hidden journals. Does not save. Call on the context's queue.
    static void deleteData(platform::ManagedObjectContext& context);

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    void observeOptOut();
    void startStep(const QMWebSession& session);
    // Clears the session and stops and drops the engine; `stopped` once
    // the engine has let go of the store.
    void stopStep(std::function<void()> stopped);
    // Forwards `call` to the engine; tracked on the engine's queue when a
    // callback is given, else called directly; without an engine the
    // callback gets "no new data" at once.
    void forward(const std::function<void(QMSyncEngine&)>& call, StatusCallback callback);

    platform::PersistentStoreCoordinator& m_coordinator;
    EngineFactory m_makeEngine;
    OptOutReader m_optedOut;
    const std::shared_ptr<QMClock> m_clock;
    mutable std::mutex m_mutex;
    std::optional<QMWebSession> m_webSession;
    std::shared_ptr<QMSyncEngine> m_engine;
    std::optional<QString> m_workingDirectory;
    platform::ObserverToken m_optOutObservation;
    std::optional<bool> m_lastOptOut;
};
