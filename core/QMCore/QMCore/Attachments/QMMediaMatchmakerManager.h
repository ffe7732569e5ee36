#pragma once
// Matches attachments with the photo library's media.
//
// Stand-in until the media subsystem is built: made and started as the data
// model does; matching has nothing to match yet.

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <functional>

class QMMediaMatchmakerManager {
public:
    using AccessCheck = std::function<bool()>;

    // `coordinator` must outlive the manager.
    QMMediaMatchmakerManager(platform::PersistentStoreCoordinator& coordinator, AccessCheck photoLibraryAccess);

    void start();
    bool isStarted() const { return m_started; }

private:
    platform::PersistentStoreCoordinator& m_coordinator;
    AccessCheck m_access;
    std::atomic<bool> m_started{false};
};
