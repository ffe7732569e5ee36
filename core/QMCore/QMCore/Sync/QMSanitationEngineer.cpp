#include "QMCore/Sync/QMSanitationEngineer.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

QMSanitationEngineer::~QMSanitationEngineer()
{
    stopCollectingGarbage();
}

void QMSanitationEngineer::beginCollectingGarbage(platform::PersistentStoreCoordinator& coordinator)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_coordinator)
            return;
        m_coordinator = &coordinator;
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextWillSaveNotification, nullptr, platform::Executor{},
            [this](const platform::Notification&) { collectGarbage(); });
    }
    collectGarbage();
}

void QMSanitationEngineer::stopCollectingGarbage()
{
    platform::ObserverToken observer;
    {
        std::lock_guard lock(m_mutex);
        observer = std::move(m_observer);
        m_coordinator = nullptr;
    }
}

bool QMSanitationEngineer::isCollecting() const
{
    std::lock_guard lock(m_mutex);
    return m_coordinator != nullptr;
}

void QMSanitationEngineer::collectGarbage()
{
    ++m_collections;
}
