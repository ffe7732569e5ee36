// The photo-library refresh the application runs when it becomes active:
// the attachments' library identifiers are brought in step, then the
// full-resolution media they lack are imported.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/PhotoLibrary/QMAppleMediaIdentifiersUpdater.h"
#include "core/entities/Attachments/PhotoLibrary/QMLocalAppleMediaImporter.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/dispatch/DispatchQueue.h"

// Returns true once the work is queued, not when it is done. On false nothing was queued and the
// completion is not called, so a caller waiting on it must check the result.
bool QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible(
    const std::optional<QStringList>& localIdentifiers, std::function<void()> completion)
{
    const std::shared_ptr<QMPhotoLibrary> library = QMPhotoLibrary::shared();
    if (!QMPhotoLibrary::statusAllowsAccess(library->authorizationStatus())) {
        QMLogInfo("%@",
            QStringLiteral("QMUpdateMediaIdentifiersOperation and QMMediaImportOperation not queued: the "
                           "user has not granted permissions to access the photo library"));
        return false;
    }
    // The library, identifiers and completion are captured by value because the block outlives
    // this call.
    platform::DispatchQueue::global().async([library, localIdentifiers, completion = std::move(completion)] {
        if (const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared()) {
            std::shared_ptr<QMManagedObjectContext> context
                = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            context->setName(QStringLiteral("QMUpdateMediaIdentifiers context"));
            QMAppleMediaIdentifiersUpdater updater(*context, QMDevice::currentDeviceIdentifier(), library, library);
            // Runs before the import, because the importer selects attachments by the library
            // identifier they hold at that moment.
            updater.fixAppleMediaIdentifiers(localIdentifiers);
            QMLocalAppleMediaImporter importer;
            // The importer opens its own context and blocks this worker until its downloads end.
            // It matches the list against the attachments' identifier attribute, not their
            // appleLocalIdentifier.
            importer.importMissingFullResolutionMedia(localIdentifiers);
        }
        // Reached even when there is no store stack. It runs on the worker, so a completion that
        // touches the interface must move to the main queue itself.
        if (completion)
            completion();
    });
    return true;
}
