#include "QMCore/Sync/QMSyncer.h"

std::shared_ptr<QMSyncEngine> QMSyncer::engine() const
{
    std::lock_guard lock(m_mutex);
    return m_engine;
}

void QMSyncer::setEngine(std::shared_ptr<QMSyncEngine> engine)
{
    std::lock_guard lock(m_mutex);
    m_engine = std::move(engine);
}
