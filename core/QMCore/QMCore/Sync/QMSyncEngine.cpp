#include "QMCore/Sync/QMSyncEngine.h"

void QMSyncEngine::syncJournalsNowAndWait(bool /*forceSync*/, std::function<void(bool success)> completion)
{
    // No journal updater is installed, so its queue is already empty.
    if (completion)
        completion(true);
}
