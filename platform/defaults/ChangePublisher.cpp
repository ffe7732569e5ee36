// The will-change signal: subscribing, sending on the main thread at once or queued from others,
// and reset tokens.
#include "platform/defaults/ChangePublisher.h"

#include "platform/dispatch/DispatchQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

// Keeps the subscriber list behind one mutex and runs each event over a copy of it, so callbacks
// run unlocked and may themselves subscribe, reset a token or send. Tokens and queued deliveries
// hold this state weakly, so neither keeps it alive once the publisher is gone. The flag of an
// entry is shared between the list and its copies, which lets a reset reach a delivery that is
// already under way.
struct ChangePublisher::State : ObserverRegistry {
    struct Entry {
        quint64 id;
        std::shared_ptr<std::function<void()>> subscriber;
        std::shared_ptr<std::atomic<bool>> active;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    quint64 nextId = 1;

    void removeObserver(quint64 id) override
    {
        std::lock_guard lock(mutex);
        // The flag goes down as well as the entry being erased, because a running deliver() may
        // hold a copy that the erase does not touch.
        for (const Entry& e : entries)
            if (e.id == id)
                e.active->store(false);
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }

    void deliver()
    {
        std::vector<Entry> current;
        {
            std::lock_guard lock(mutex);
            current = entries;
        }
        for (const Entry& e : current)
            if (e.active->load())
                (*e.subscriber)();
    }
};

ChangePublisher::ChangePublisher()
    : m_state(std::make_shared<State>())
{
}

ChangePublisher::~ChangePublisher() = default;

ObserverToken ChangePublisher::subscribe(std::function<void()> subscriber)
{
    std::lock_guard lock(m_state->mutex);
    // Ids count up from 1 and are not reused, so an old token cannot remove a later subscriber.
    const quint64 id = m_state->nextId++;
    m_state->entries.push_back({ id, std::make_shared<std::function<void()>>(std::move(subscriber)),
        std::make_shared<std::atomic<bool>>(true) });
    return ObserverToken(std::weak_ptr<ObserverRegistry>(m_state), id);
}

void ChangePublisher::send()
{
    if (DispatchQueue::isMainThread()) {
        m_state->deliver();
        return;
    }
    // The publisher may be gone by the time the main queue runs the block.
    std::weak_ptr<State> weakState = m_state;
    DispatchQueue::main().async([weakState] {
        if (auto state = weakState.lock())
            state->deliver();
    });
}

int ChangePublisher::subscriberCount() const
{
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->entries.size());
}

} // namespace platform
