#pragma once
// Keeps the store free of orphaned metadata. While collecting, every save of
// a context on the engineer's coordinator first deletes, among the objects
// that save inserts or updates, the locations, tags, weather, music and
// activity records, thumbnails, remote moments, entry references and remote
// entries that no longer belong to anything, so orphans go in the very save
// that orphaned them. Starting also deletes, in the background, every tag
// without entries.
//
// Tags that a book includes or excludes are kept although they have no
// entries: deleting them would silently change the book's selection.

#include "qmcoresync_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <memory>
#include <mutex>

class QMManagedObjectContext;

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT QMSanitationEngineer {
public:
    QMSanitationEngineer() = default;
    ~QMSanitationEngineer();
    QMSanitationEngineer(const QMSanitationEngineer&) = delete;
    QMSanitationEngineer& operator=(const QMSanitationEngineer&) = delete;

    // Nothing when already collecting (the first coordinator stays).
    // Otherwise keeps `coordinator` (which must outlive the collecting),
    // watches every context's will-save notification and starts the tag
    // clean-up on a private context of its own.
    void beginCollectingGarbage(platform::PersistentStoreCoordinator& coordinator);
    // Stops watching, waits for a running tag clean-up and forgets the
    // coordinator. Beginning again afterwards is allowed.
    void stopCollectingGarbage();

    bool isCollecting() const { return m_collecting.load(); }
    platform::PersistentStoreCoordinator* persistentStoreCoordinator() const { return m_coordinator.load(); }

    // The orphan rule of each watched entity; objects of other classes never are.
    static bool isOrphan(platform::ManagedObject* object);

private:
    // The will-save handler: runs inside the save, on the saving context's queue.
    void collectGarbage(const platform::Notification& notification);

    std::mutex m_mutex; // serialises begin and stop
    std::atomic<bool> m_collecting { false };
    std::atomic<platform::PersistentStoreCoordinator*> m_coordinator { nullptr };
    platform::ObserverToken m_observer;
    std::unique_ptr<QMManagedObjectContext> m_tagContext;
};
