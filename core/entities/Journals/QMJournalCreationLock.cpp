// Running the check for and saving of a default or Trash journal under an exclusive lock beside the
// store.
#include "core/entities/Journals/QMJournalCreationLock.h"

#include "core/foundation/Logging/QMLog.h"
#include "platform/objectstore/store/PersistentStore.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace {

// Creating a journal takes one save; a holder slower than this is stuck.
constexpr std::chrono::seconds kJournalCreationLockTimeout { 15 };

const QString& journalCreationLockSuffix()
{
    static const QString suffix = QStringLiteral("-journals.lock");
    return suffix;
}

} // namespace

platform::FileLock QMLockJournalCreation(platform::PersistentStoreCoordinator& coordinator)
{
    for (const std::shared_ptr<platform::PersistentStore>& store : coordinator.persistentStores()) {
        if (!store || store->isInMemory() || store->path().isEmpty())
            continue;
        const QFileInfo file(store->path());
        const QString path = file.dir().filePath(file.fileName() + journalCreationLockSuffix());
        QMResult<platform::FileLock> lock = platform::FileLock::acquire(
            path, platform::LockMode::Exclusive, platform::LockWait::Block, kJournalCreationLockTimeout, 0664);
        if (!lock) {
            QMLogWarn("Creating a journal without the creation lock: %@", lock.error().description());
            return {};
        }
        return std::move(*lock);
    }
    return {};
}
