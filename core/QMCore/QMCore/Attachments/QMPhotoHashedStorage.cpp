#include "QMCore/Attachments/QMPhotoHashedStorage.h"

#include "platform/dispatch/DispatchQueue.h"

void migrateAllPhotosToHashedStorageWithStoreCoordinator(platform::PersistentStoreCoordinator& coordinator,
                                                         std::function<void(std::optional<QMError>)> completion)
{
    // Whether or not the store is marked, there is nothing to move yet.
    (void)coordinator;
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([completion = std::move(completion)] {
        completion(std::nullopt);
    });
}
