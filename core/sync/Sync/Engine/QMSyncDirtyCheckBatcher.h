#pragma once
// The entries waiting for a dirty check, and the throttled work that hands
// them to the engine in batches: at most 100 identifiers per run and at
// most one run per interval (10 seconds unless the engine's settings say
// otherwise), so a large import cannot flood the engine's queue. The first request on an idle batcher runs at once;
// requests while a run is pending fold into it; a request after a run waits until the interval since that run's end has
// passed.
//
// While sync is off a run takes nothing: the identifiers wait for a later
// run. Identifiers outlive the engine's stop and start.
//
// Thread-safe. Runs happen on the executor given (the engine: the utility
// global queue); the clock times the spacing, so tests move it by hand.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include "platform/foundation/Executor.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncDirtyCheckBatcher : public std::enable_shared_from_this<QMSyncDirtyCheckBatcher> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static constexpr int batchSize = 100;
    // The interval unless the creator gives another.
    static constexpr double workInterval = 10.0;

    // Gets one batch to enqueue checks for.
    using EnqueueBatch = std::function<void(const QList<QMSyncEntryIdentifier>&)>;

    QMSyncDirtyCheckBatcher(Passkey, std::shared_ptr<QMClock> clock, platform::Executor runQueue,
        std::function<bool()> syncIsOff, EnqueueBatch enqueue, double interval);
    // `interval`: the seconds from the end of a run to the next.
    static std::shared_ptr<QMSyncDirtyCheckBatcher> create(std::shared_ptr<QMClock> clock, platform::Executor runQueue,
        std::function<bool()> syncIsOff, EnqueueBatch enqueue, double interval = workInterval);

    // Adds the identifiers and asks for a run, both under the set's lock.
    void add(const QList<QMSyncEntryIdentifier>& identifiers);
    int pendingCount() const;

    // One run: takes up to batchSize identifiers, logs the batch, hands
    // them on, and asks for another run while some are left.
    void runBatch();

private:
    void scheduleRunLocked();
    void timerFired();

    const std::shared_ptr<QMClock> m_clock;
    const platform::Executor m_runQueue;
    const std::function<bool()> m_syncIsOff;
    const EnqueueBatch m_enqueue;
    const double m_interval;

    mutable std::mutex m_lock;
    QSet<QMSyncEntryIdentifier> m_pending;
    bool m_runScheduled = false;
    std::optional<QDateTime> m_lastRunEnd;
    std::unique_ptr<QMClockTimer> m_timer;
};
