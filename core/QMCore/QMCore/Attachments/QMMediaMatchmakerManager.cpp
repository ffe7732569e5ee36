#include "QMCore/Attachments/QMMediaMatchmakerManager.h"

QMMediaMatchmakerManager::QMMediaMatchmakerManager(platform::PersistentStoreCoordinator& coordinator,
                                                   AccessCheck photoLibraryAccess)
    : m_coordinator(coordinator)
    , m_access(std::move(photoLibraryAccess))
{
}

void QMMediaMatchmakerManager::start()
{
    m_started = true;
}
