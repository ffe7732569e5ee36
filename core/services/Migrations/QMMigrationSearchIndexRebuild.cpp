// The full-text index rebuild that migrations request after changing what the index holds.
#include "core/services/Migrations/QMMigrationSearchIndexRebuild.h"

#include "core/services/Search/QMSearchMaintainer.h"

void QMMigrationQueueSearchIndexRebuild(platform::ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return;
    // The queued rebuild keeps the maintainer's shared state alive, so the
    // handle may go at once.
    std::unique_ptr<QMSearchMaintainer> maintainer
        = QMSearchMaintainer::createSearchMaintainerWithCoordinator(*coordinator);
    if (maintainer)
        maintainer->rebuildSearchIndexWithProgressBlock({});
}
