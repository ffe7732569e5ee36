#pragma once
// The shared state of an OperationQueue. Operations and the jobs that run
// them hold it, so queued operations still run after the OperationQueue
// object itself is gone.

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Operation.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
class OperationQueue;
}

namespace platform::detail {

class OperationQueueCore : public std::enable_shared_from_this<OperationQueueCore> {
public:
    OperationQueueCore(QString name, bool isMain);

    // False when the operation is already in a queue or has started.
    bool add(const std::shared_ptr<Operation>& operation);
    // Starts what may start now: cancelled operations at once, ready ones
    // while the concurrency limit allows, in the order they were added.
    void pump();
    // Called by a queued operation that has not started when it may have
    // become ready (cancelled, a dependency finished or was removed). An
    // operation found not ready is looked at again only after such a call,
    // so adding or finishing one costs the same however many wait.
    void reconsider(const Operation* operation);
    // Called by an operation once it has finished.
    void operationFinished(const Operation* operation);

    void cancelAll();
    // The OperationQueue object is going away: when suspended, nothing could
    // resume the queue, so its operations that have not started are
    // cancelled and finish.
    void ownerDestroyed();
    void waitUntilEmpty();
    int count() const;
    std::vector<std::shared_ptr<Operation>> operations() const;

    QString name() const;
    void setName(const QString& name);
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    bool isSuspended() const;
    void setSuspended(bool suspended);
    QualityOfService qualityOfService() const;
    void setQualityOfService(QualityOfService qos);
    std::optional<DispatchQueue> underlyingQueue() const;
    bool setUnderlyingQueue(std::optional<DispatchQueue> queue);
    bool isMain() const { return m_isMain; }

    // The OperationQueue object while it exists.
    std::atomic<OperationQueue*> facade { nullptr };

    // The queue core whose operation runs on the calling thread, or null.
    static OperationQueueCore* current();

private:
    struct Entry {
        std::shared_ptr<Operation> operation;
        // Place in the order of adding.
        quint64 sequence = 0;
        bool launched = false;
        bool holdsSlot = false;
    };
    using Entries = std::list<Entry>;
    using Launches = std::vector<std::pair<std::shared_ptr<Operation>, DispatchQueue>>;

    DispatchQueue targetLocked(const Operation& operation) const;
    // Marks `entry` launched and takes it out of the waiting sets.
    void launchLocked(Entry& entry, bool takesSlot, Launches& launches);
    void execute(const std::shared_ptr<Operation>& operation);

    mutable std::mutex m_mutex;
    std::condition_variable m_emptied;
    // Every operation not yet finished, in the order added.
    Entries m_entries;
    std::unordered_map<const Operation*, Entries::iterator> m_byOperation;
    // Not launched and possibly ready, by sequence: the ones pump looks at
    // while a slot is free.
    std::map<quint64, Entries::iterator> m_candidates;
    // Not launched and cancelled, by sequence: they finish without a slot.
    std::map<quint64, Entries::iterator> m_cancelled;
    quint64 m_nextSequence = 0;
    // Operations started so far (Operation::queueStartNumber).
    std::atomic<quint64> m_startedCount { 0 };
    int m_running = 0;
    int m_maxConcurrent;
    bool m_suspended = false;
    QualityOfService m_qos = QualityOfService::Default;
    std::optional<DispatchQueue> m_underlying;
    QString m_name;
    const bool m_isMain;
};

} // namespace platform::detail
