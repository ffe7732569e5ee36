#pragma once
// Collects the store's garbage (records no longer referenced) before every
// save of any context on the coordinator it collects for.
//
// Stand-in until local maintenance is built: the observation and its
// lifetime are real; a collection finds nothing to remove yet.

#include "platform/foundation/NotificationCenter.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <mutex>

class QMSanitationEngineer {
public:
    QMSanitationEngineer() = default;
    ~QMSanitationEngineer();
    QMSanitationEngineer(const QMSanitationEngineer&) = delete;
    QMSanitationEngineer& operator=(const QMSanitationEngineer&) = delete;

    // Nothing when already collecting. Otherwise keeps `coordinator` (which
    // must outlive the collecting), observes every context's will-save
    // notification with a collection, and runs a first collection.
    void beginCollectingGarbage(platform::PersistentStoreCoordinator& coordinator);
    // Removes the observer and forgets the coordinator.
    void stopCollectingGarbage();

    bool isCollecting() const;
    // Collections run so far (first one and one per observed will-save).
    int collectionCount() const { return m_collections; }

private:
    void collectGarbage();

    mutable std::mutex m_mutex;
    platform::PersistentStoreCoordinator* m_coordinator = nullptr;
    platform::ObserverToken m_observer;
    std::atomic<int> m_collections{0};
};
