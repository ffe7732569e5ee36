#include "QMCore/Search/QMSearchMaintainer.h"

#include "QMCore/Logging/QMLog.h"

std::unique_ptr<QMSearchMaintainer>
QMSearchMaintainer::createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator)
{
    return std::make_unique<QMSearchMaintainer>(coordinator);
}

QMSearchMaintainer::QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator)
    : m_coordinator(coordinator)
{
}

void QMSearchMaintainer::startMaintaining()
{
    m_maintaining = true;
}

void QMSearchMaintainer::processPendingChanges()
{
    QMLogInfo("Processing delayed Index Maintenance changes...");
}
