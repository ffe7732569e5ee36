// Adding a store to the coordinator: a store file of an older model is
// migrated to the coordinator's model before it opens, so this member
// lives with the migrations it runs.
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include "platform/objectstore/migration/AutomaticMigration.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QFileInfo>

namespace platform {

QMResult<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::addPersistentStore(
    const QString& type, const QString& path, const QVariantMap& options)
{
    if (type != SQLiteStoreType)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(type), path);
    const QString canonical = path.startsWith(InMemoryStorePathPrefix) ? path : QFileInfo(path).absoluteFilePath();
    {
        std::lock_guard lock(m_storesMutex);
        for (const auto& store : m_stores) {
            if (!store->isInMemory() && store->path() == canonical)
                return persistentStoreError(
                    NSPersistentStoreOpenError, QStringLiteral("The store is already added."), canonical);
        }
    }
    if (QMStatus migrated = migrateStoreIfNeeded(canonical, m_model, m_migrationSourceModels, options); !migrated)
        return migrated.error();
    QMResult<std::unique_ptr<PersistentStore>> opened = PersistentStore::open(m_model, canonical, options);
    if (!opened)
        return opened.error();
    std::shared_ptr<PersistentStore> store(std::move(*opened));
    if (QMStatus s = startRemoteChangeMonitor(store); !s)
        return s.error();
    std::lock_guard lock(m_storesMutex);
    m_stores.append(store);
    return store;
}

} // namespace platform
