#pragma once
// Fills the attachments that name a photo-library asset (by its local
// identifier) but have no data yet: finds them in the store, looks their
// assets up in the library and runs one asset download per asset, at most
// four at a time, until every download has finished.
//
// An attachment is left out when the server holds its file (its server
// record is no promise), and, with a signed-in user, when its entry was
// created on the server by someone else. The downloads save their work in
// the importer's own private context "Async Media Import".

#include "qmcoreentities_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"
#include "platform/photos/PhotoLibrary.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMAttachment;

class QMCOREENTITIES_TESTING_EXPORT QMLocalAppleMediaImporter {
public:
    static constexpr int maximumConcurrentDownloads = 4;

    // A private context of the shared store stack; the shared photo library.
    QMLocalAppleMediaImporter();
    // A private context of `coordinator` and `library` (tests).
    QMLocalAppleMediaImporter(platform::PersistentStoreCoordinator& coordinator, platform::PhotoLibrary library);
    ~QMLocalAppleMediaImporter();

    // Imports the full-resolution media of the attachments whose
    // identifiers are listed (all when none or empty) that lack it. Blocks
    // until every download has finished: call it off the main thread, whose
    // queue the downloads use. Without a store stack it does nothing.
    void importMissingFullResolutionMedia(const std::optional<QStringList>& identifiers);
    void importAllMissingFullResolutionMedia() { importMissingFullResolutionMedia(std::nullopt); }
    // The same on a global queue; `completion` (optional) runs there after.
    void importMissingFullResolutionMediaAsync(
        const std::optional<QStringList>& identifiers, std::function<void()> completion);

    // The attachments the import takes, in fetch order (on the context's
    // queue); a failing fetch fails it.
    static QMResult<QList<QMAttachment*>> attachmentsNeedingImport(
        platform::ManagedObjectContext& context, const std::optional<QStringList>& identifiers);

    platform::ManagedObjectContext* context() { return m_context.get(); }

private:
    std::unique_ptr<QMManagedObjectContext> m_context;
    platform::PhotoLibrary m_library;
};
