// The attachment data folders: one per media kind beside the store, or a remembered temporary
// folder for stores without a file.
#include "core/entities/Attachments/QMAttachmentStorage.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

// Resolves the folder that holds the data files of one media kind. A context lookup tries the
// context's user info first, then asks for the folder of the coordinator's first store. A store
// with a real path gets a folder beside its file; another gets a temporary folder whose path is
// kept in the store's metadata, so later lookups find the same one.
QUrl QMAttachmentCreateTemporaryAttachmentStorageDirectory(const QMAttachmentStorageNames& names)
{
    const QMResult<QString> root = platform::TemporaryFiles::root();
    const QString directory = QDir(root ? *root : QDir::tempPath()).filePath(names.memoryStorePathComponent);
    (void)platform::makePrivateFolder(directory);
    return QUrl::fromLocalFile(directory);
}

QUrl QMAttachmentDirectoryStorageURLForPersistentStore(const QMAttachmentStorageNames& names,
    platform::PersistentStoreCoordinator& coordinator, const std::shared_ptr<platform::PersistentStore>& store)
{
    if (!store)
        return {};
    const QString storePath = store->path();
    // The prefix test also catches longer paths that begin with "/dev/null", which get a temporary
    // folder like an in-memory store.
    if (!store->isInMemory() && !storePath.isEmpty() && !storePath.startsWith(QLatin1String("/dev/null"))) {
        const QString directory = QDir(QFileInfo(storePath).absolutePath()).filePath(names.attachmentPathComponent);
        (void)platform::makePrivateFolder(directory);
        return QUrl::fromLocalFile(directory);
    }

    // Read and write of the remembered folder happen together, so two
    // contexts resolving the same store agree on one folder.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The map is a local copy that is extended and set back whole, so the store's other metadata
    // entries are kept.
    QVariantMap metadata = coordinator.metadataForPersistentStore(store);
    const QString remembered = metadata.value(names.temporaryStorageLocationMetadataKey).toString();
    if (!remembered.isEmpty())
        return QUrl::fromLocalFile(remembered);
    const QUrl directory = QMAttachmentCreateTemporaryAttachmentStorageDirectory(names);
    metadata.insert(names.temporaryStorageLocationMetadataKey, directory.toLocalFile());
    (void)coordinator.setMetadata(metadata, store);
    return directory;
}

QUrl QMAttachmentDirectoryStorageURLForManagedContext(
    const QMAttachmentStorageNames& names, platform::ManagedObjectContext& context)
{
    QUrl directory;
    // The user info is read and filled on the context's queue. The call waits for the block, which
    // is why it may write to the local `directory` by reference.
    context.performAndWait([&] {
        const QVariant cached = context.userInfo().value(names.storageURLKey);
        if (cached.canConvert<QUrl>() && !cached.toUrl().isEmpty()) {
            directory = cached.toUrl();
            return;
        }
        platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
        if (!coordinator || coordinator->persistentStores().isEmpty())
            return;
        directory = QMAttachmentDirectoryStorageURLForPersistentStore(
            names, *coordinator, coordinator->persistentStores().first());
        // An empty result is not cached, so a context that gets its store later resolves the
        // folder on the next call.
        if (!directory.isEmpty())
            context.userInfo().insert(names.storageURLKey, directory);
    });
    return directory;
}
