// The sync requests processor: its default handlers, resuming and stopping, processing now, and
// resetting the requests' state.
#include "core/sync/Sync/Requests/QMSyncRequestsProcessor.h"

#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMResponseChecks.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QSet>

#include <deque>
#include <mutex>
#include <variant>

namespace {

const QString syncRequestEntity = QStringLiteral("SyncRequest");

using Barrier = std::function<void()>;
// The resume's release and fetch of the stored rows. It runs on the worker,
// so an attempt still under way from before a stop ends first and its row
// is not released and sent a second time.
struct Rescan { };
using WorkItem = std::variant<SyncTask, Barrier, Rescan>;

// The row as the store holds it now (other contexts may have saved it since
// this context last read it, and a save from a stale copy would conflict);
// null when it is gone. Call on the context's queue.
QMSyncRequest* currentRow(platform::ManagedObjectContext& context, const platform::ManagedObjectID& objectID)
{
    if (platform::ManagedObject* registered = context.objectRegisteredForID(objectID))
        context.refreshObject(registered, false);
    const QMResult<platform::ManagedObject*> found = context.existingObjectWithID(objectID);
    return found ? dynamic_cast<QMSyncRequest*>(*found) : nullptr;
}

} // namespace

struct QMSyncRequestsProcessor::State {
    State(SyncRequestContext syncContext, HandlerFactory factory, Clock now)
        : context(std::move(syncContext))
        , handlers(std::move(factory))
        , clock(std::move(now))
        , control(platform::DispatchQueue::serial(QStringLiteral("QMSyncRequestsProcessor.control")))
        , worker(platform::DispatchQueue::serial(QStringLiteral("QMSyncRequestsProcessor.worker")))
    {
    }

    const SyncRequestContext context;
    const HandlerFactory handlers;
    const Clock clock;
    const platform::DispatchQueue control;
    const platform::DispatchQueue worker;

    // Guards the fields below; never held across store or handler work.
    mutable std::mutex mutex;
    bool running = false;
    std::deque<WorkItem> work;
    // Rows waiting in `work` or in their attempt.
    QSet<platform::ManagedObjectID> queuedIDs;
    // Rows a save touched whose look-up on the control queue is still to
    // come. The save is taken in when it happens, not when its look-up
    // runs: a rescan that meets such a row leaves it to that look-up, or a
    // look-up that came after the rescan's attempt would send it again.
    QSet<platform::ManagedObjectID> announcedIDs;
    // Changes at every stop: a look-up of an earlier run does nothing, the
    // next resume's rescan finds its rows.
    quint64 generation = 0;
    bool workerActive = false;
    platform::ObserverToken saveObserver;

    platform::ManagedObjectContext& managedContext() const { return *context.managedContext; }

    // Control queue.
    void applyResume(const std::weak_ptr<State>& self);
    platform::ObserverToken applyStop();
    // A save's rows, announced in run `announcedIn`, that still wait; of
    // those it inserted, only the ones never attempted.
    void enqueueAnnouncedRows(const QList<platform::ManagedObjectID>& ids,
        const QSet<platform::ManagedObjectID>& inserted, quint64 announcedIn, const std::shared_ptr<State>& self);
    // Save observer, on the saving thread: the rows this save newly asks
    // for, and the run they were announced in.
    QList<platform::ManagedObjectID> announce(const QList<platform::ManagedObjectID>& ids, quint64& announcedIn);
    // Rows that wait, all or among `among`, leaving out the rows of
    // `unlessAttempted` that have had an attempt. Any queue but the context's.
    std::vector<SyncTask> waitingTasks(const std::optional<QList<platform::ManagedObjectID>>& among,
        const QSet<platform::ManagedObjectID>& unlessAttempted = {});
    void releaseClaimedRows();

    // Any thread, lock held by the caller.
    void startWorkerIfIdle(const std::shared_ptr<State>& self);

    // Worker queue.
    // Every waiting row, in place of the rescan just taken, ahead of later
    // items.
    void enqueueRescannedRows(const std::shared_ptr<State>& self);
    void drain(const std::weak_ptr<State>& self);
    void attempt(const SyncTask& task);
    enum class Claim { claimed, missing };
    Claim claim(const SyncTask& task, const QDateTime& start);
    void deleteRow(const platform::ManagedObjectID& objectID);
    void recordFailure(const platform::ManagedObjectID& objectID, const std::optional<QString>& reason);
};

QMSyncRequestsProcessor::HandlerFactory QMSyncRequestsProcessor::defaultHandlers()
{
    return [](const SyncTask& task, const SyncRequestContext& context) { return task.makeHandler(context); };
}

QMSyncRequestsProcessor::QMSyncRequestsProcessor(SyncRequestContext context, HandlerFactory handlers, Clock clock)
    : m_state(std::make_shared<State>(std::move(context), std::move(handlers), std::move(clock)))
{
}

QMSyncRequestsProcessor::~QMSyncRequestsProcessor()
{
    stop();
    // The context is only guaranteed while the processor lives: let the
    // control work and an attempt under way end before letting go.
    m_state->control.sync([] {});
    m_state->worker.sync([] {});
}

void QMSyncRequestsProcessor::resume()
{
    std::weak_ptr<State> weak = m_state;
    m_state->control.async([weak] {
        if (const std::shared_ptr<State> state = weak.lock())
            state->applyResume(weak);
    });
}

void QMSyncRequestsProcessor::stop()
{
    std::weak_ptr<State> weak = m_state;
    m_state->control.async([weak] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // Removing the observer waits for a save being observed, whose
        // handler takes the lock: so it is dropped outside it.
        platform::ObserverToken observer = state->applyStop();
        observer.reset();
    });
}

bool QMSyncRequestsProcessor::isRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

void QMSyncRequestsProcessor::processNow(std::function<void()> completion)
{
    std::weak_ptr<State> weak = m_state;
    m_state->control.async([weak, completion = std::move(completion)]() mutable {
        const std::shared_ptr<State> state = weak.lock();
        Barrier barrier = completion ? std::move(completion) : Barrier([] {});
        if (!state) {
            barrier();
            return;
        }
        {
            std::lock_guard lock(state->mutex);
            if (state->running) {
                state->work.emplace_back(std::move(barrier));
                state->startWorkerIfIdle(state);
                return;
            }
        }
        barrier();
    });
}

void QMSyncRequestsProcessor::resetSyncRequestsState(std::function<void()> completion)
{
    std::weak_ptr<State> weak = m_state;
    m_state->control.async([weak, completion = std::move(completion)] {
        if (const std::shared_ptr<State> state = weak.lock())
            state->releaseClaimedRows();
        if (completion)
            completion();
    });
}

void QMSyncRequestsProcessor::waitForControlQueue() const
{
    m_state->control.sync([] {});
}

void QMSyncRequestsProcessor::waitForWorkerQueue() const
{
    m_state->worker.sync([] {});
}

void QMSyncRequestsProcessor::State::applyResume(const std::weak_ptr<State>& self)
{
    const std::shared_ptr<State> strong = self.lock();
    {
        std::lock_guard lock(mutex);
        if (running)
            return;
        running = true;
    }
    // Observed before the first fetch so no save falls between the two;
    // a row found twice is queued once.
    const void* ownContext = context.managedContext;
    platform::ObserverToken observer = managedContext().notificationCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [self, ownContext](const platform::Notification& notification) {
            if (notification.object == ownContext)
                return;
            const QList<platform::ManagedObjectID> saved = managedObjectIDsOfEntity(notification, syncRequestEntity);
            if (saved.isEmpty())
                return;
            const std::shared_ptr<State> state = self.lock();
            if (!state)
                return;
            quint64 announcedIn = 0;
            QList<platform::ManagedObjectID> ids = state->announce(saved, announcedIn);
            if (ids.isEmpty())
                return;
            // The save is in the store before it is announced, so a rescan
            // may have attempted a row it inserted meanwhile: the insert asks
            // for no attempt after that one.
            const QList<platform::ManagedObjectID> insertedIDs = insertedObjectIDs(notification);
            QSet<platform::ManagedObjectID> inserted(insertedIDs.begin(), insertedIDs.end());
            state->control.async([self, ids = std::move(ids), inserted = std::move(inserted), announcedIn] {
                if (const std::shared_ptr<State> alive = self.lock())
                    alive->enqueueAnnouncedRows(ids, inserted, announcedIn, alive);
            });
        });
    std::lock_guard lock(mutex);
    saveObserver = std::move(observer);
    work.emplace_back(Rescan {});
    startWorkerIfIdle(strong);
}

platform::ObserverToken QMSyncRequestsProcessor::State::applyStop()
{
    std::deque<WorkItem> dropped;
    platform::ObserverToken observer;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return {};
        running = false;
        ++generation;
        dropped.swap(work);
        queuedIDs.clear();
        announcedIDs.clear();
        observer = std::move(saveObserver);
    }
    for (WorkItem& item : dropped) {
        if (Barrier* barrier = std::get_if<Barrier>(&item))
            (*barrier)();
    }
    return observer;
}

void QMSyncRequestsProcessor::State::releaseClaimedRows()
{
    managedContext().performAndWait([this] {
        const QList<QMSyncRequest*> claimed = QMSyncRequest::fetchRequests(std::nullopt, true, managedContext());
        for (QMSyncRequest* row : claimed) {
            managedContext().refreshObject(row, false);
            row->setRunningValue(false);
        }
        if (!claimed.isEmpty())
            saveIfPossible(managedContext());
    });
}

std::vector<SyncTask> QMSyncRequestsProcessor::State::waitingTasks(
    const std::optional<QList<platform::ManagedObjectID>>& among,
    const QSet<platform::ManagedObjectID>& unlessAttempted)
{
    std::vector<SyncTask> tasks;
    managedContext().performAndWait([&] {
        const QList<QMSyncRequest*> rows = among ? QMSyncRequest::fetchRequests(*among, false, managedContext())
                                                 : QMSyncRequest::fetchRequests(std::nullopt, false, managedContext());
        for (QMSyncRequest* row : rows) {
            if (row->numberOfRetriesValue() > 0 && unlessAttempted.contains(row->objectID()))
                continue;
            if (std::optional<SyncTask> task = SyncTask::make(*row, clock))
                tasks.push_back(std::move(*task));
        }
    });
    return tasks;
}

void QMSyncRequestsProcessor::State::enqueueRescannedRows(const std::shared_ptr<State>& self)
{
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
    }
    std::vector<SyncTask> tasks = waitingTasks(std::nullopt);
    std::lock_guard lock(mutex);
    if (!running)
        return;
    auto position = work.begin();
    for (SyncTask& task : tasks) {
        if (queuedIDs.contains(task.requestObjectID) || announcedIDs.contains(task.requestObjectID))
            continue;
        queuedIDs.insert(task.requestObjectID);
        position = work.emplace(position, std::move(task)) + 1;
    }
    startWorkerIfIdle(self);
}

QList<platform::ManagedObjectID> QMSyncRequestsProcessor::State::announce(
    const QList<platform::ManagedObjectID>& ids, quint64& announcedIn)
{
    QList<platform::ManagedObjectID> fresh;
    std::lock_guard lock(mutex);
    if (!running)
        return fresh;
    announcedIn = generation;
    for (const platform::ManagedObjectID& id : ids) {
        // Waiting or in its attempt already: this save adds nothing.
        if (queuedIDs.contains(id) || announcedIDs.contains(id))
            continue;
        announcedIDs.insert(id);
        fresh.append(id);
    }
    return fresh;
}

void QMSyncRequestsProcessor::State::enqueueAnnouncedRows(const QList<platform::ManagedObjectID>& ids,
    const QSet<platform::ManagedObjectID>& inserted, quint64 announcedIn, const std::shared_ptr<State>& self)
{
    {
        std::lock_guard lock(mutex);
        if (!running || generation != announcedIn)
            return;
    }
    std::vector<SyncTask> tasks = waitingTasks(ids, inserted);
    std::lock_guard lock(mutex);
    if (!running || generation != announcedIn)
        return;
    for (const platform::ManagedObjectID& id : ids)
        announcedIDs.remove(id);
    for (SyncTask& task : tasks) {
        if (queuedIDs.contains(task.requestObjectID))
            continue;
        queuedIDs.insert(task.requestObjectID);
        work.push_back(std::move(task));
    }
    startWorkerIfIdle(self);
}

void QMSyncRequestsProcessor::State::startWorkerIfIdle(const std::shared_ptr<State>& self)
{
    if (workerActive || work.empty())
        return;
    workerActive = true;
    worker.async([self] { self->drain(self); });
}

void QMSyncRequestsProcessor::State::drain(const std::weak_ptr<State>& self)
{
    for (;;) {
        WorkItem item;
        {
            std::lock_guard lock(mutex);
            if (work.empty() || !running) {
                workerActive = false;
                return;
            }
            item = std::move(work.front());
            work.pop_front();
        }
        if (Barrier* barrier = std::get_if<Barrier>(&item)) {
            (*barrier)();
        } else if (std::holds_alternative<Rescan>(item)) {
            releaseClaimedRows();
            enqueueRescannedRows(self.lock());
        } else {
            const SyncTask& task = std::get<SyncTask>(item);
            attempt(task);
            // Only now may a save queue the row again: until its claim it
            // still reads as waiting, and it must not be sent twice.
            std::lock_guard lock(mutex);
            queuedIDs.remove(task.requestObjectID);
        }
    }
}

void QMSyncRequestsProcessor::State::attempt(const SyncTask& task)
{
    const QDateTime start = clock();
    if (claim(task, start) == Claim::missing)
        return;
    std::unique_ptr<SyncRequestHandler> handler = handlers(task, context);
    if (!handler) {
        deleteRow(task.requestObjectID);
        return;
    }
    const QMStatus outcome = handler->process();
    if (outcome) {
        deleteRow(task.requestObjectID);
        return;
    }
    QMSyncLogError("%@",
        QStringLiteral("[SyncRequestsProcessor] Error processing Sync Request: ") + outcome.error().description());
    recordFailure(task.requestObjectID, QMResponseChecks::errorUserInfoJSONString(outcome.error()));
}

QMSyncRequestsProcessor::State::Claim QMSyncRequestsProcessor::State::claim(
    const SyncTask& task, const QDateTime& start)
{
    Claim result = Claim::missing;
    managedContext().performAndWait([&] {
        QMSyncRequest* row = currentRow(managedContext(), task.requestObjectID);
        // Withdrawn since it was queued, or held by an attempt already.
        if (!row || row->isDeleted() || row->runningValue())
            return;
        row->setRunningValue(true);
        row->setLastRetry(start);
        row->setNumberOfRetriesValue(row->numberOfRetriesValue() + 1);
        saveIfPossible(managedContext());
        result = Claim::claimed;
    });
    return result;
}

void QMSyncRequestsProcessor::State::deleteRow(const platform::ManagedObjectID& objectID)
{
    managedContext().performAndWait([&] {
        QMSyncRequest* row = currentRow(managedContext(), objectID);
        if (!row)
            return;
        managedContext().deleteObject(row);
        saveIfPossible(managedContext());
    });
}

void QMSyncRequestsProcessor::State::recordFailure(
    const platform::ManagedObjectID& objectID, const std::optional<QString>& reason)
{
    managedContext().performAndWait([&] {
        QMSyncRequest* row = currentRow(managedContext(), objectID);
        if (!row)
            return;
        row->setRunningValue(false);
        if (reason)
            row->setFailureReason(*reason);
        saveIfPossible(managedContext());
    });
}
