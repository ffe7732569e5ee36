#pragma once
// Where attachment data files live: one folder per media kind beside the
// store file, or, for an in-memory store (or one at "/dev/null…"), a folder
// in the process's temporary directory remembered in the store's metadata.
// Files are named by the MD5 digest of their bytes, so attachments with the
// same bytes share one file.

#include "qmcoreentities_export.h"
#include <QString>
#include <QUrl>

#include <memory>

namespace platform {
class ManagedObjectContext;
class PersistentStore;
class PersistentStoreCoordinator;
}

// The four names each attachment kind supplies.
struct QMAttachmentStorageNames {
    // Folder beside the store file.
    QString attachmentPathComponent;
    // Folder in the temporary directory for stores without a file.
    QString memoryStorePathComponent;
    // Store-metadata key remembering that temporary folder.
    QString temporaryStorageLocationMetadataKey;
    // Context user-info key caching the folder per context.
    QString storageURLKey;
};

// The folder of `names` for `store` of `coordinator`, created (with its
// parents, 0700: the media are the user's alone) when missing; creation
// errors are ignored and the URL returned.
QMCOREENTITIES_EXPORT QUrl QMAttachmentDirectoryStorageURLForPersistentStore(const QMAttachmentStorageNames& names,
    platform::PersistentStoreCoordinator& coordinator, const std::shared_ptr<platform::PersistentStore>& store);
// The folder for the first store of `context`'s coordinator, resolved once
// per context and kind (synchronously on the context's queue) and cached in
// the context's user info under names.storageURLKey. Empty without a
// coordinator or store.
QMCOREENTITIES_EXPORT QUrl QMAttachmentDirectoryStorageURLForManagedContext(
    const QMAttachmentStorageNames& names, platform::ManagedObjectContext& context);
// "<temporary directory>/<memoryStorePathComponent>", created when missing.
QMCOREENTITIES_EXPORT QUrl QMAttachmentCreateTemporaryAttachmentStorageDirectory(const QMAttachmentStorageNames& names);
