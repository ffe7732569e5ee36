#pragma once
// Works off the stored "SyncRequest" rows one at a time: each waiting row
// becomes a task, its handler makes the server call, and the row is deleted
// when the handler succeeds (or when there is no handler for it); a failed
// attempt leaves the row waiting with its failure reason.
//
// Rows are found at every resume and whenever a save of another context of
// the process touches them (the engine's own context never feeds it, so the
// processor's own writes do not loop back). A row waits in the work queue
// at most once: touching it again before its attempt ends adds nothing, and
// a save counts when it is made, so a rescan that meets the row the save
// touched leaves it to the save's look-up rather than both queueing it. Each
// attempt first claims its row on the context (running false -> true in one
// step); a row that is gone or already claimed is skipped, so a request is
// never sent twice nor sent after it was withdrawn.
//
// Threads: resume, stop, save events and barriers are applied on one serial
// control queue in the order they were called or posted; attempts run one
// after another on a serial worker queue, and the handler blocks there.
// Store work happens in the context's perform blocks. stop() does not wait
// for an attempt under way; its outcome is still recorded. Barriers still
// queued at a stop are released then, so no caller waits for ever.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandler.h"
#include "core/sync/Sync/Requests/QMSyncTask.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_TESTING_EXPORT QMSyncRequestsProcessor : public QMSyncEngineRequestsProcessing {
public:
    using HandlerFactory
        = std::function<std::unique_ptr<SyncRequestHandler>(const SyncTask&, const SyncRequestContext&)>;
    using Clock = std::function<QDateTime()>;

    // `context.managedContext` is the engine's context; it must outlive the
    // processor. Saves are observed on the context's notification centre.
    explicit QMSyncRequestsProcessor(SyncRequestContext context, HandlerFactory handlers = defaultHandlers(),
        Clock clock = &QMClock::currentDateUtc);
    ~QMSyncRequestsProcessor() override;
    QMSyncRequestsProcessor(const QMSyncRequestsProcessor&) = delete;
    QMSyncRequestsProcessor& operator=(const QMSyncRequestsProcessor&) = delete;

    // Both return at once; the control queue applies them in call order.
    void resume() override;
    void stop() override;
    bool isRunning() const override;
    // `completion` runs once every task queued before the call has had its
    // attempt (at once when stopped; at the stop when one comes first).
    void processNow(std::function<void()> completion) override;
    // Releases every row left claimed, then calls `completion`.
    void resetSyncRequestsState(std::function<void()> completion = {});

    // Blocks until the calls made so far have been applied (tests).
    void waitForControlQueue() const;
    // Blocks until the attempts queued so far have ended (tests).
    void waitForWorkerQueue() const;

    // SyncTask::makeHandler.
    static HandlerFactory defaultHandlers();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
