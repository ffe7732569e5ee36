#pragma once
// The sync engine as journal code sees it. The engine's own work (journal
// updater, feed puller) lives in the sync subsystem; until it is installed
// no journal sync runs and a requested one completes at once.

#include <functional>

class QMSyncEngine {
public:
    virtual ~QMSyncEngine() = default;

    // Runs the journal sync and calls `completion` with its success flag
    // once the journal updater's queue is empty. `completion` runs on the
    // engine's queue, or at once on the caller's thread when nothing runs.
    virtual void syncJournalsNowAndWait(bool forceSync, std::function<void(bool success)> completion);
};
