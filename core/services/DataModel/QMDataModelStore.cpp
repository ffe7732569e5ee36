// Adding the store under the store lock, and the combined-attachments
// fallback migration.

#include "core/services/DataModel/QMDataModel.h"

#include "core/services/DataModel/QMMappingModelFile.h"
#include "core/services/DataModel/QMStoreWatching.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/migration/MigrationManager.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

using namespace platform;

namespace {

std::atomic<bool>& storesWatchOtherProcesses()
{
    static std::atomic<bool> watch { true };
    return watch;
}

// The 134110 error of a lightweight migration that would move objects into
// the tree rooted at "Attachment": the store predates the combined entities.
bool needsCombinedAttachmentsMigration(const QMError& error)
{
    if (error.domain() != QMCocoaErrorDomain || error.code() != NSMigrationError)
        return false;
    const std::optional<QMError> underlying = error.underlyingError();
    return underlying
        && underlying->userInfo().value(DestinationRootEntityKey).toString() == QStringLiteral("Attachment");
}

// The media folders beside the store (the photos' with their thumbnails,
// and the one of media other programs hand over) are made 0700; what an
// older build made readable by others is tightened as the store opens.
void tightenMediaFolders(const QString& storePath, platform::ManagedObjectContext& context)
{
    const QDir folder = QFileInfo(storePath).absoluteDir();
    for (const QMAttachmentStorageNames* names : { &QMPhoto::storageNames(), &QMVideo::storageNames(),
             &QMAudio::storageNames(), &QMPDFAttachment::storageNames() })
        platform::tightenPrivateFolderTree(folder.filePath(names->attachmentPathComponent));
    if (const std::optional<QUrl> pending = QMURLUtilities::pendingMediaURL(&context))
        platform::tightenPrivateFolderTree(pending->toLocalFile());
}

} // namespace

void QMSetStoresWatchOtherProcesses(bool watch)
{
    storesWatchOtherProcesses().store(watch);
}

bool QMStoresWatchOtherProcesses()
{
    return storesWatchOtherProcesses().load();
}

bool QMDataModel::isInMemoryStoreURL(const QUrl& storeURL)
{
    return storeURL.isLocalFile() && storeURL.toLocalFile().startsWith(InMemoryStorePathPrefix);
}

QString QMDataModel::lockFilePathForStoreURL(const QUrl& storeURL)
{
    const QFileInfo store(storeURL.toLocalFile());
    return store.dir().filePath(store.fileName() + QMDataModelLockFileSuffix);
}

QMStatus QMDataModel::withDataModelLockForStoreURL(const QUrl& storeURL, const std::function<void()>& block)
{
    if (isInMemoryStoreURL(storeURL)) {
        block();
        return {};
    }
    QMResult<FileLock> lock
        = FileLock::acquire(lockFilePathForStoreURL(storeURL), LockMode::Exclusive, LockWait::Block, {}, 0664);
    if (!lock)
        return lock.error();
    // The lock is released by FileLock's destructor, also when `block` throws.
    FileLock held = std::move(*lock);
    block();
    return {};
}

QMResult<std::shared_ptr<PersistentStore>> QMDataModel::prepareStoreAtURL(const QUrl& storeURL)
{
    return prepareStoreAtURL(storeURL,
        { { NSMigratePersistentStoresAutomaticallyOption, true }, { NSInferMappingModelAutomaticallyOption, true } });
}

QMResult<std::shared_ptr<PersistentStore>> QMDataModel::prepareStoreAtURL(
    const QUrl& storeURL, const QVariantMap& options)
{
    std::optional<QMResult<std::shared_ptr<PersistentStore>>> result;
    const QMStatus locked
        = withDataModelLockForStoreURL(storeURL, [&] { result = addStoreUnlocked(storeURL, options); });
    if (!locked) {
        QMLogError("Unable to open the store lock for %@: %@", storeURL.toLocalFile(), locked.error().description());
        return locked.error();
    }
    return std::move(*result);
}

QMResult<std::shared_ptr<PersistentStore>> QMDataModel::addStoreUnlocked(
    const QUrl& storeURL, const QVariantMap& options)
{
    // Under the store lock a store is never an empty file (its creation
    // writes the header first): an empty one was emptied (a full disk, a
    // failed copy). Taken as a new store, the user's journals would seem
    // gone; it is refused and left as it is.
    if (const QFileInfo file(storeURL.toLocalFile());
        !isInMemoryStoreURL(storeURL) && file.exists() && file.size() == 0) {
        const QMError empty = persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("The store file is empty."), file.filePath());
        QMLogError("Refusing the empty store file %@", file.filePath());
        return empty;
    }
    QVariantMap storeOptions = options;
    if (QMStoresWatchOtherProcesses())
        storeOptions.insert(NSPersistentStoreRemoteChangeNotificationPostOptionKey, true);
    storeOptions.insert(NSPersistentHistoryTrackingKey, true);

    QMResult<std::shared_ptr<PersistentStore>> added
        = m_coordinator->addPersistentStore(SQLiteStoreType, storeURL.toLocalFile(), storeOptions);
    if (!added && needsCombinedAttachmentsMigration(added.error()))
        added = attemptMigrationToCombinedAttachmentsWithStoreURL(storeURL, storeOptions);
    else if (!added && (added.error().domain() != QMCocoaErrorDomain || added.error().code() != NSMigrationError))
        QMLogError("Error updating to latest core data model: %@", added.error().description());
    if (added && !isInMemoryStoreURL(storeURL) && !(*added)->isInMemory())
        tightenMediaFolders((*added)->path(), *m_mainContext);
    return added;
}

QMResult<std::shared_ptr<PersistentStore>> QMDataModel::attemptMigrationToCombinedAttachmentsWithStoreURL(
    const QUrl& storeURL, const QVariantMap& options)
{
    const QString storePath = storeURL.toLocalFile();
    const VersionedModel& versions = quillmarkVersionedModel();
    const std::optional<ManagedObjectModel> preModel = versions.modelNamed(QMModelVersionPreAttachment);
    const std::optional<ManagedObjectModel> postModel = versions.modelNamed(QMModelVersionPostAttachment);

    // 1. Bring the store to the last version with separate attachment
    // entities.
    {
        if (!preModel) {
            const QMError error = QMError::withDescription(QMCocoaErrorDomain, NSMigrationError,
                QStringLiteral("Missing model version ") + QMModelVersionPreAttachment);
            QMLogError("Error doing a lightweight migration to the latest version BEFORE the "
                       "MappingToCombineAttachments migration: %@",
                error.description());
            return error;
        }
        PersistentStoreCoordinator preCoordinator(*preModel, versions.models());
        QMResult<std::shared_ptr<PersistentStore>> added
            = preCoordinator.addPersistentStore(SQLiteStoreType, storePath, options);
        if (!added) {
            QMLogError("Error doing a lightweight migration to the latest version BEFORE the "
                       "MappingToCombineAttachments migration: %@",
                added.error().description());
            return added.error();
        }
        // Closing the store cannot fail in a way that matters: the coordinator goes next.
        (void)preCoordinator.removePersistentStore(*added);
    }

    // 2. Combine the attachments into a new file.
    QString temporaryPath;
    {
        QMResult<MappingModel> mapping = postModel
            ? QMMappingModelNamed(QMMappingToCombineAttachmentsName, *preModel, *postModel)
            : QMResult<MappingModel>(QMError::withDescription(QMCocoaErrorDomain, NSMigrationError,
                QStringLiteral("Missing model version ") + QMModelVersionPostAttachment));
        if (!mapping) {
            QMLogError("Error performing the MappingToCombineAttachments migration: %@", mapping.error().description());
            return mapping.error();
        }
        // Written beside the store, not in the shared temporary directory:
        // the temporary-file sweep (which any process may start at any time)
        // deletes every file there, also one a migration is still writing.
        // We hold the data-model lock, so a file of this name is a leftover
        // of an interrupted run.
        temporaryPath = storePath + QStringLiteral(".combining");
        (void)m_coordinator->destroyPersistentStore(temporaryPath, SQLiteStoreType);
        MigrationManager manager(*preModel, *postModel);
        const QMStatus migrated
            = manager.migrateStore(storePath, SQLiteStoreType, {}, *mapping, temporaryPath, SQLiteStoreType, {});
        if (!migrated) {
            QMLogError(
                "Error performing the MappingToCombineAttachments migration: %@", migrated.error().description());
            (void)m_coordinator->destroyPersistentStore(temporaryPath, SQLiteStoreType);
            return migrated.error();
        }
        QMLogInfo("Performed migration to combine attachments successfully");
    }

    // 3. Put the combined store in place.
    const QMStatus replaced = m_coordinator->replacePersistentStore(storePath, temporaryPath, SQLiteStoreType);
    // The temporary copy is garbage either way; a leftover goes at the next run.
    (void)m_coordinator->destroyPersistentStore(temporaryPath, SQLiteStoreType);
    if (!replaced) {
        QMLogError("Error doing a moving the store created in the MappingToCombineAttachments migration to our "
                   "regular store url: %@",
            replaced.error().description());
        return replaced.error();
    }
    QMLogInfo("Successfully moved migrated store into place.");

    // 4. Lightweight migration from the post-attachment version to now.
    QMResult<std::shared_ptr<PersistentStore>> added
        = m_coordinator->addPersistentStore(SQLiteStoreType, storePath, options);
    if (!added)
        QMLogError("Error updating to latest core data model: %@", added.error().description());
    return added;
}
