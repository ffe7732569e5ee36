// Re-applying deferred items at engine start and after key imports, debounced, deleting rows that
// are done.
#include "core/sync/Sync/Requests/QMSyncDeferredItemsProcessor.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/sync/Sync/Sharing/QMEntryCommentFeedHandler.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItemHandler.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <atomic>
#include <mutex>

namespace {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Drives the passes over stored deferred items. A key import schedules a delayed restart, a
// restart swaps in a fresh cancel flag and queues a pass on the managed context, and the pass
// hands its rows to a handler made by the factory. All of this works on one State object, which
// the queued blocks reach through weak pointers, so that work arriving after the processor is gone
// finds nothing to act on.
std::unique_ptr<SyncDeferredItemHandler> makeUnifiedFeedHandler(
    platform::ManagedObjectContext& context, std::shared_ptr<QMSyncEncrypting> cryptoService)
{
    return std::make_unique<UnifiedFeedDeferredItemHandler>(SyncFeedProcessor(context, std::move(cryptoService),
        { SyncFeedHandlerType::of<EntryCommentFeedHandler>(), SyncFeedHandlerType::of<EntryReactionFeedHandler>() }));
}

} // namespace

// Held by shared_ptr apart from the processor: a block that has locked its weak pointer keeps the
// state alive until it finishes, even if the processor is destroyed meanwhile.
struct QMSyncDeferredItemsProcessor::State {
    State(platform::ManagedObjectContext& context, std::shared_ptr<QMSyncEncrypting> crypto, Scheduler schedule,
        platform::NotificationCenter& notifications)
        : managedContext(context)
        , cryptoService(std::move(crypto))
        , scheduler(std::move(schedule))
        , center(notifications)
    {
    }

    platform::ManagedObjectContext& managedContext;
    std::shared_ptr<QMSyncEncrypting> cryptoService;
    Scheduler scheduler;
    platform::NotificationCenter& center;

    // Guards the members below it. Those above are set in the constructor and not changed
    // afterwards, so they are read without the lock.
    std::mutex mutex;
    platform::ObserverToken noteToken;
    // The flag of the newest pass. Each pass has a flag of its own, so cancelling one cannot stop
    // its successor.
    CancelFlag processTask;
    // Cancels the restart scheduled last; empty until the first key import.
    std::function<void()> cancelScheduledWorkItem;
    HandlerFactory unifiedFeedHandler = &makeUnifiedFeedHandler;

    void runPass(const std::atomic<bool>& cancelled);
};

QMSyncDeferredItemsProcessor::QMSyncDeferredItemsProcessor(platform::ManagedObjectContext& managedContext,
    std::shared_ptr<QMSyncEncrypting> cryptoService, Scheduler scheduler, platform::NotificationCenter& center)
    : m_state(std::make_shared<State>(managedContext, std::move(cryptoService), std::move(scheduler), center))
{
}

QMSyncDeferredItemsProcessor::~QMSyncDeferredItemsProcessor()
{
    platform::ObserverToken listener;
    {
        std::lock_guard lock(m_state->mutex);
        listener = std::move(m_state->noteToken);
        if (m_state->cancelScheduledWorkItem)
            m_state->cancelScheduledWorkItem();
        if (m_state->processTask)
            m_state->processTask->store(true);
    }
    // Removal waits for a notification being handled, which may wait for
    // the lock: so it happens outside it.
    listener.reset();
}

QMSyncDeferredItemsProcessor::Scheduler QMSyncDeferredItemsProcessor::mainQueueScheduler()
{
    // Cancelling does not take the block off the queue: it sets a flag that the block reads once
    // its delay is up.
    return [](std::chrono::milliseconds delay, std::function<void()> block) -> std::function<void()> {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        platform::DispatchQueue::main().after(delay, [cancelled, block = std::move(block)] {
            if (!cancelled->load())
                block();
        });
        return [cancelled] { cancelled->store(true); };
    };
}

void QMSyncDeferredItemsProcessor::setUnifiedFeedHandlerFactory(HandlerFactory factory)
{
    std::lock_guard lock(m_state->mutex);
    m_state->unifiedFeedHandler = std::move(factory);
}

void QMSyncDeferredItemsProcessor::resume()
{
    // Calling resume() again replaces the listener instead of adding a second one. The old token
    // is moved out here and released after the lock, for the same reason as in the destructor.
    platform::ObserverToken previous;
    {
        std::weak_ptr<State> weak = m_state;
        std::lock_guard lock(m_state->mutex);
        previous = std::move(m_state->noteToken);
        m_state->noteToken = m_state->center.addObserver(
            QMImportedCryptoKeysNotification, nullptr, {}, [weak](const platform::Notification&) {
                const std::shared_ptr<State> state = weak.lock();
                if (!state)
                    return;
                // Each import withdraws the restart scheduled before it. Imports at 0, 100 and 250
                // ms leave one restart, due at 550 ms.
                std::lock_guard lock(state->mutex);
                if (state->cancelScheduledWorkItem)
                    state->cancelScheduledWorkItem();
                // The scheduler is called with the lock held, so it must not run the block at
                // once: restart() takes the same lock, which is not recursive.
                state->cancelScheduledWorkItem = state->scheduler(debounceDelay, [weak] {
                    if (const std::shared_ptr<State> alive = weak.lock())
                        QMSyncDeferredItemsProcessor::restart(alive);
                });
            });
    }
    previous.reset();
    // Called outside the locked scope because restart() takes the lock itself.
    restartProcessing();
}

void QMSyncDeferredItemsProcessor::stop()
{
    platform::ObserverToken listener;
    {
        std::lock_guard lock(m_state->mutex);
        listener = std::move(m_state->noteToken);
    }
    listener.reset();
}

void QMSyncDeferredItemsProcessor::restartProcessing()
{
    restart(m_state);
}

// Static and given the state, so that the debounced block can call it without a pointer to the
// processor.
void QMSyncDeferredItemsProcessor::restart(const std::shared_ptr<State>& state)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(state->mutex);
        // Cancelling the old flag and storing the new one happen under one lock, so that of two
        // concurrent restarts exactly one pass is left uncancelled.
        if (state->processTask)
            state->processTask->store(true);
        state->processTask = cancelled;
    }
    std::weak_ptr<State> weak = state;
    state->managedContext.perform([weak, cancelled] {
        if (const std::shared_ptr<State> alive = weak.lock())
            alive->runPass(*cancelled);
    });
}

// Must run on the context's queue. A failed fetch is treated like an empty table: the pass ends
// without making a handler.
void QMSyncDeferredItemsProcessor::State::runPass(const std::atomic<bool>& cancelled)
{
    const QMResult<platform::FetchRequestResult> fetched
        = managedContext.executeFetchRequest(QMSyncDeferredItem::fetchRequest());
    const QList<QMSyncDeferredItem*> rows
        = fetched ? objectsAs<QMSyncDeferredItem>(fetched->objects) : QList<QMSyncDeferredItem*>();
    if (rows.isEmpty())
        return;
    std::unique_ptr<SyncDeferredItemHandler> unifiedFeed;
    {
        // The factory runs under the lock, so it must not call back into the processor.
        std::lock_guard lock(mutex);
        unifiedFeed = unifiedFeedHandler(managedContext, cryptoService);
    }
    // Catches a pass that was cancelled while it waited in the queue, before it touches a row.
    if (cancelled.load()) {
        QMSyncEngineLogInfo("[DeferredItemsProcessor] Cancelled Task!");
        return;
    }
    int count = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QMSyncDeferredItem* row = rows[i];
        // A row of an unknown kind is passed over and kept, as is every row when the factory
        // returned null.
        if (QMSyncDeferredItemKindFromRawValue(row->kind()) && unifiedFeed) {
            const DeferredItemOutcome outcome = unifiedFeed->process(*row);
            if (outcome != DeferredItemOutcome::retryLater) {
                managedContext.deleteObject(row);
                ++count;
            }
        }
        // Checked between rows only: with three rows, after the first and the second. A pass
        // cancelled during its last row therefore still completes and logs its count.
        if (i + 1 < rows.size() && cancelled.load()) {
            QMSyncEngineLogInfo("[DeferredItemsProcessor] Cancelled Task!");
            return;
        }
    }
    if (count >= 1)
        QMSyncEngineLogInfo("[DeferredItemsProcessor] Processed %d Deferred Items!", count);
}
