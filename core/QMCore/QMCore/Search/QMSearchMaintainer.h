#pragma once
// Keeps the full-text index in step with saves of the store it is made for.
//
// Stand-in until the search subsystem is built: it keeps the maintaining
// state and works off no index requests yet (there is no index file). The
// operations the data model calls are the real ones.

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <memory>

class QMSearchMaintainer {
public:
    // A maintainer bound to `coordinator`, which must outlive it.
    static std::unique_ptr<QMSearchMaintainer>
    createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator);

    explicit QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator);

    // Registers for the notifications that keep the index in step with saves.
    void startMaintaining();
    // Works off the persisted index requests; logs
    // "Processing delayed Index Maintenance changes...".
    void processPendingChanges();
    // Empty: background handling needs no stopping.
    void stopBackgroundHandling() {}

    bool isMaintaining() const { return m_maintaining; }
    platform::PersistentStoreCoordinator& coordinator() const { return m_coordinator; }

private:
    platform::PersistentStoreCoordinator& m_coordinator;
    std::atomic<bool> m_maintaining{false};
};
