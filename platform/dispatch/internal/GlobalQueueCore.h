#pragma once
// A global concurrent queue: blocks go straight to the shared pool at the
// queue's quality of service; sync runs the block on the caller's thread.
// Barriers behave like plain blocks and suspension is not supported.

#include "platform/dispatch/internal/QueueCore.h"

namespace platform::detail {

class GlobalQueueCore final : public QueueCore {
public:
    using QueueCore::QueueCore;

    // The five global queues, one per quality of service.
    static std::shared_ptr<GlobalQueueCore> forQualityOfService(QualityOfService qos);

    void async(Block block) override;
    void sync(const Block& block) override;
    void syncReentrant(const Block& block) override;
};

} // namespace platform::detail
