// Moving photo files once from identifier names to digest names.
#include "core/entities/Attachments/QMPhotoHashedStorage.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreWork.h"

#include <QFile>

#include <memory>

using platform::Expression;

namespace {

constexpr int kHashedStorageFetchBatchSize = 50;

// Moves one photo's identifier-named file to its digest name. Names come
// only from the photo's own path builder, so an identifier or digest that
// could leave the photo folder yields no path and nothing moves.
void moveToDigestName(QMPhoto& photo)
{
    if (photo.md5().isEmpty())
        return;
    const QUrl oldURL = photo.dataURLForFilename(photo.identifier());
    const QUrl newURL = photo.dataURLForFilename(photo.md5());
    if (oldURL.isEmpty() || newURL.isEmpty())
        return;
    if (QFile::exists(newURL.toLocalFile())) {
        QFile::remove(oldURL.toLocalFile());
        return;
    }
    QFile old(oldURL.toLocalFile());
    if (!old.rename(newURL.toLocalFile()))
        QMLogWarn("Unable to migrate photo from identifier storage to hash storage: %@", old.errorString());
}

} // namespace

bool migrateAllPhotosToHashedStorageWithStoreCoordinator(
    platform::PersistentStoreCoordinator& coordinator, std::function<void(std::optional<QMError>)> completion)
{
    const auto stores = coordinator.persistentStores();
    const std::shared_ptr<platform::PersistentStore> store = stores.isEmpty() ? nullptr : stores.first();
    if (!store || coordinator.metadataForPersistentStore(store).value(QMPhotosUseHashedStorageKey).toBool()) {
        if (completion)
            completion(std::nullopt);
        return false;
    }

    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    platform::FetchRequest request = QMPhoto::fetchRequestForPredicate(
        Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true), false);
    request.fetchBatchSize = kHashedStorageFetchBatchSize;
    // The block holds the context until it has run.
    context->perform([context, store, &coordinator, request, completion = std::move(completion)]() mutable {
        const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        if (!fetched) {
            QMLogError("Unable to fetch photos for migration to hashed storage: %@", fetched.error().description());
            if (completion)
                completion(fetched.error());
            return;
        }
        for (platform::ManagedObject* object : fetched->objects) {
            // The process ends: the store stays unmarked and the next start
            // moves the rest (a moved file is found under its new name).
            if (QMStoreWork::ending()) {
                QMLogInfo("The move of photos to digest names stopped: the process is ending.");
                if (completion)
                    completion(std::nullopt);
                return;
            }
            if (auto* photo = dynamic_cast<QMPhoto*>(object))
                moveToDigestName(*photo);
        }
        QVariantMap metadata = coordinator.metadataForPersistentStore(store);
        metadata.insert(QMPhotosUseHashedStorageKey, true);
        if (const QMStatus marked = coordinator.setMetadata(metadata, store); !marked)
            QMLogError("Unable to mark photos as migrated to hashed storage: %@", marked.error().description());
        if (completion)
            completion(std::nullopt);
    });
    return true;
}
