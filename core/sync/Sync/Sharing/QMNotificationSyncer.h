#pragma once
// The notification syncer: a registered net service that keeps the stored
// activity notifications in step with the account's notification feed.
// Starting it gives it a web client of the session and a private context
// of the shared store and queues one pass (QMSyncNotificationsOperation);
// while started, every poll tick queues another. Passes run one at a time.
// Stopping or resetting cancels the passes that have not begun and lets go
// of client and context. Telling the server that notifications were read
// is a persisted sync request, not this service's work.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <functional>
#include <memory>
#include <mutex>

class QMStoreStack;
class QMWebClient;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_TESTING_EXPORT QMNotificationSyncer final : public QMNetService,
                                                             public std::enable_shared_from_this<QMNotificationSyncer> {
public:
    // The context of each start; by default a new private-queue context of
    // the shared store (none while no store is installed).
    using ContextMaker = std::function<std::shared_ptr<platform::ManagedObjectContext>()>;
    // The web client of each start; by default a new client of the session.
    using ClientFactory = std::function<std::shared_ptr<QMWebClient>(const QMWebSession&)>;

    explicit QMNotificationSyncer(ContextMaker makeContext = {}, ClientFactory makeClient = {});
    ~QMNotificationSyncer() override;

    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override { return QStringLiteral("QMNotificationSyncer"); }

    // A poll tick: queues one pass while started.
    void handlePollNow();
    // The passes' queue (one at a time).
    platform::OperationQueue& queue() { return m_queue; }

private:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }
    void enqueuePass();
    void letGo();

    ContextMaker m_makeContext;
    ClientFactory m_makeClient;
    platform::OperationQueue m_queue;
    std::mutex m_mutex;
    bool m_started = false;
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
    platform::ObserverToken m_pollObserver;
};
