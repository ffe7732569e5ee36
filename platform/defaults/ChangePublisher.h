#pragma once
// A will-change signal for user-interface observers: carries no value, and
// always reaches its subscribers on the main thread.
//
// send() on the main thread calls every subscriber before it returns; from any
// other thread it queues one delivery on the main queue and returns at once.
// A subscriber added while an event is being delivered is called from the
// next event on; one whose token is reset is not called after reset()
// returns (unless reset() runs inside that very delivery on the main thread,
// when the running call finishes). Thread-safe.

#include "platform_defaults_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <functional>
#include <memory>

namespace platform {

class PLATFORM_DEFAULTS_EXPORT ChangePublisher {
public:
    ChangePublisher();
    ~ChangePublisher();
    ChangePublisher(const ChangePublisher&) = delete;
    ChangePublisher& operator=(const ChangePublisher&) = delete;

    // The subscription lasts as long as the returned token.
    [[nodiscard]] ObserverToken subscribe(std::function<void()> subscriber);
    void send();

    // Number of live subscriptions.
    int subscriberCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
