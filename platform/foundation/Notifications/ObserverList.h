#pragma once
// The registration list behind both notification centres: thread-safe
// adding, removal and delivery of events to blocks, each block either run
// in place or handed to its executor.
//
// Delivery contract:
//  - deliver() calls blocks outside any lock, so a block may post, add or
//    remove observers (its own included) without deadlock.
//  - A registration removed before its turn in a delivery is skipped, also
//    when the call was already handed to an executor but has not started.
//  - Removal waits until calls of that registration running on other
//    threads have returned, so the block's captures may be destroyed right
//    after. It does not wait when called from inside an observer block (two
//    blocks removing each other would otherwise wait forever); callers must
//    not hold a lock while removing that the block itself takes.

#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

template <typename Filter, typename Event>
class ObserverList : public ObserverRegistry, public std::enable_shared_from_this<ObserverList<Filter, Event>> {
public:
    using Block = std::function<void(const Event&)>;

    struct Entry {
        quint64 id = 0;
        Filter filter;
        Executor executor;
        Block block;

        std::mutex mutex;
        std::condition_variable idle;
        bool removed = false;
        std::vector<std::thread::id> running; // one element per call in progress
    };
    using EntryPtr = std::shared_ptr<Entry>;

    // Registers `block`; the token removes it again.
    ObserverToken add(Filter filter, Executor executor, Block block)
    {
        auto entry = std::make_shared<Entry>();
        entry->filter = std::move(filter);
        entry->executor = std::move(executor);
        entry->block = std::move(block);
        {
            std::lock_guard lock(m_mutex);
            entry->id = ++m_lastId;
            m_entries.push_back(entry);
        }
        return ObserverToken(this->weak_from_this(), entry->id);
    }

    void removeObserver(quint64 id) override
    {
        EntryPtr entry;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const EntryPtr& e) { return e->id == id; });
            if (it == m_entries.end())
                return;
            entry = *it;
            m_entries.erase(it);
        }
        std::unique_lock lock(entry->mutex);
        entry->removed = true;
        if (deliveryDepth() == 0) {
            const std::thread::id self = std::this_thread::get_id();
            entry->idle.wait(lock, [&] {
                return std::all_of(
                    entry->running.begin(), entry->running.end(), [&](std::thread::id t) { return t == self; });
            });
        }
        // Release the captures now unless the block is still on some stack.
        if (entry->running.empty()) {
            Block released = std::move(entry->block);
            entry->block = nullptr;
            lock.unlock();
        }
    }

    // The registrations whose filter accepts the event, in registration order.
    template <typename Predicate> std::vector<EntryPtr> matching(Predicate&& accepts) const
    {
        std::vector<EntryPtr> result;
        std::lock_guard lock(m_mutex);
        for (const EntryPtr& entry : m_entries)
            if (accepts(entry->filter))
                result.push_back(entry);
        return result;
    }

    // Hands `event` to each of `entries`: in place when the entry has no
    // executor, else through the executor.
    static void deliver(const std::vector<EntryPtr>& entries, const Event& event)
    {
        for (const EntryPtr& entry : entries) {
            if (entry->executor)
                entry->executor([entry, event] { invoke(*entry, event); });
            else
                invoke(*entry, event);
        }
    }

    bool isEmpty() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.empty();
    }

private:
    static int& deliveryDepth()
    {
        thread_local int depth = 0;
        return depth;
    }

    static void invoke(Entry& entry, const Event& event)
    {
        const std::thread::id self = std::this_thread::get_id();
        {
            std::lock_guard lock(entry.mutex);
            if (entry.removed)
                return;
            entry.running.push_back(self);
        }
        struct Leave {
            Entry& entry;
            std::thread::id self;
            ~Leave()
            {
                --deliveryDepth();
                std::lock_guard lock(entry.mutex);
                entry.running.erase(std::find(entry.running.begin(), entry.running.end(), self));
                entry.idle.notify_all();
            }
        };
        ++deliveryDepth();
        Leave leave { entry, self };
        entry.block(event);
    }

    mutable std::mutex m_mutex;
    std::vector<EntryPtr> m_entries;
    quint64 m_lastId = 0;
};

} // namespace platform::detail
