#pragma once
// The record syncer of the net services, as far as journal code needs it:
// the sync engine it drives while one exists.

#include "QMCore/Sync/QMSyncEngine.h"

#include <memory>
#include <mutex>

class QMSyncer {
public:
    virtual ~QMSyncer() = default;

    // The syncer's engine; null while it has none. Thread-safe.
    std::shared_ptr<QMSyncEngine> engine() const;
    void setEngine(std::shared_ptr<QMSyncEngine> engine);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QMSyncEngine> m_engine;
};
