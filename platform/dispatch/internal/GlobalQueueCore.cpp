// The global concurrent queues: blocks straight to the pool at their service quality, and sync on
// the caller's thread.
#include "platform/dispatch/internal/GlobalQueueCore.h"

#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include <array>

namespace platform::detail {

// Keeps one permanent core per quality of service and holds no list of blocks of its own.
// Asynchronous blocks become pool jobs at that quality, with a frame marking the queue as running
// on the worker, while both sync forms run the block directly on the caller.
std::shared_ptr<GlobalQueueCore> GlobalQueueCore::forQualityOfService(QualityOfService qos)
{
    // Never destroyed: blocks may reach them during exit.
    static const auto* const queues = new std::array<std::shared_ptr<GlobalQueueCore>, QualityOfServiceCount> {
        std::make_shared<GlobalQueueCore>(
            QStringLiteral("com.apple.root.high-priority"), QualityOfService::UserInteractive),
        std::make_shared<GlobalQueueCore>(
            QStringLiteral("com.apple.root.high-priority"), QualityOfService::UserInitiated),
        std::make_shared<GlobalQueueCore>(QStringLiteral("com.apple.root.default-priority"), QualityOfService::Default),
        std::make_shared<GlobalQueueCore>(QStringLiteral("com.apple.root.low-priority"), QualityOfService::Utility),
        std::make_shared<GlobalQueueCore>(QStringLiteral("com.apple.root.low-priority"), QualityOfService::Background),
    };
    // The array must stay in enum order: Utility has index 3 and so picks the fourth element.
    return (*queues)[priorityIndex(qos)];
}

void GlobalQueueCore::async(Block block)
{
    // A plain this suffices for the cores created above, as they are never destroyed.
    WorkerPool::shared().submit(qualityOfService(), [this, block = std::move(block)] {
        FrameScope frame(this);
        block();
    });
}

void GlobalQueueCore::sync(const Block& block)
{
    runInline(block);
}

void GlobalQueueCore::syncReentrant(const Block& block)
{
    // Same as sync(): with no turn to wait for, re-entry needs no special case.
    runInline(block);
}

} // namespace platform::detail
