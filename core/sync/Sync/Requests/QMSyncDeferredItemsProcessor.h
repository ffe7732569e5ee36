#pragma once
// Re-applies deferred sync items: a pass over every "SyncDeferredItem" row
// when the sync engine starts and again, debounced, after each key import
// (a burst of imports causes one pass, debounceDelay after the last). A row
// that is applied or can never be applied is deleted; one that still lacks
// its journal key stays. A pass never saves: the engine's next save of its
// context keeps the result.
//
// Threads: every pass runs in a perform block of the managed context, so two
// passes never overlap and all store access stays on its queue. Starting a
// pass cancels the previous one, which stops after the row it is handling.
// The listener runs on the posting thread and the debounced restart on the
// scheduler's queue (the main queue by default); the processor's own state
// is behind one lock. The context must outlive the processor; passes and
// restarts still pending when it is destroyed do nothing.

#include "qmcoresync_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <chrono>
#include <functional>
#include <memory>

class QMSyncEncrypting;
class SyncDeferredItemHandler;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_TESTING_EXPORT QMSyncDeferredItemsProcessor {
public:
    // Runs `block` after `delay` unless the returned function is called first.
    using Scheduler
        = std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> block)>;
    // Makes the unified-feed item handler; called anew for every pass.
    using HandlerFactory = std::function<std::unique_ptr<SyncDeferredItemHandler>(
        platform::ManagedObjectContext&, std::shared_ptr<QMSyncEncrypting>)>;

    static constexpr std::chrono::milliseconds debounceDelay { 300 };

    QMSyncDeferredItemsProcessor(platform::ManagedObjectContext& managedContext,
        std::shared_ptr<QMSyncEncrypting> cryptoService, Scheduler scheduler = mainQueueScheduler(),
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
    ~QMSyncDeferredItemsProcessor();
    QMSyncDeferredItemsProcessor(const QMSyncDeferredItemsProcessor&) = delete;
    QMSyncDeferredItemsProcessor& operator=(const QMSyncDeferredItemsProcessor&) = delete;

    // Starts listening for key imports and restarts the pass at once.
    void resume();
    // Stops listening. A running pass and an already scheduled restart
    // still run.
    void stop();
    // Cancels the running pass, if any, and queues a new one.
    void restartProcessing();

    // Replaces the unified-feed item handler (tests).
    void setUnifiedFeedHandlerFactory(HandlerFactory factory);

    // After dispatch::main().after; the main queue runs the block.
    static Scheduler mainQueueScheduler();

private:
    struct State;
    static void restart(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};
