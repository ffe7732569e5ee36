#pragma once
// The analytics event store of this process: "Pathlog.sqlite" in the
// process's Application Support folder, in a subfolder named after the
// bundle identifier, with the one entity "PathlogEvent". It is a store of
// its own, never the shared journal store.
//
// Members are made on first use and kept. A store that cannot be opened is
// deleted and made afresh once; when that fails too, or the folder cannot
// be made, the failure is logged and managedObjectContext() answers null:
// analytics is off for the run, the process goes on.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObjectContext;
class ManagedObjectModel;
class PersistentStoreCoordinator;
}

inline const QString PathlogEventEntityName = QStringLiteral("PathlogEvent");
inline const QString PathlogStoreFileName = QStringLiteral("Pathlog.sqlite");

class QMCORESERVICES_TESTING_EXPORT PathlogContextManager {
public:
    // The store in the process's Application Support folder.
    PathlogContextManager();
    // The store in `storeDirectory` (made when missing); tests and tools.
    explicit PathlogContextManager(QString storeDirectory);
    ~PathlogContextManager();
    PathlogContextManager(const PathlogContextManager&) = delete;
    PathlogContextManager& operator=(const PathlogContextManager&) = delete;

    static const platform::ManagedObjectModel& managedObjectModel();
    // Null when the store could not be opened.
    platform::PersistentStoreCoordinator* persistentStoreCoordinator();
    // The private-queue context on the coordinator; null when the store could
    // not be opened.
    platform::ManagedObjectContext* managedObjectContext();

    // The store folder plus "Pathlog.sqlite"; an error when the folder cannot
    // be made.
    QMResult<QString> storeURL();
    QMResult<QString> storeContainerDirectoryURL();
    // Application Support plus `bundleIdentifier`, made when missing.
    static QMResult<QString> applicationSupportURLForAppWithBundleIdentifier(const QString& bundleIdentifier);

private:
    void open();

    std::optional<QString> m_storeDirectory;
    std::once_flag m_opened;
    std::unique_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<platform::ManagedObjectContext> m_context;
};
