// The entry work's upkeep beside the upload and feed roads: the stored
// entry download requests, and the validation of media the server must
// confirm (which comes with the media steps; until then it does nothing).

#include "QMCore/Entries/QMEntryFeatureFlags.h"
#include "QMCore/Sync/QMSyncEngineParts.h"
#include "QMCore/SyncRecords/QMSyncLog.h"
#include "QMCore/SyncRecords/QMEntryDownloadRequest.h"

#include "platform/objectstore/context/FetchRequest.h"

namespace {

// At most this many requests are fetched per round.
constexpr int kEntryDownloadRequestBatch = 200;
// Requests already enqueued get this long to clear out before more go.
constexpr qint64 kEntryDownloadRequestPauseSeconds = 600;

// A request whose flags this build cannot apply waits for one that can. An
// empty text means no flags; one that does not parse counts as none unknown.
bool waitsForANewerBuild(const QString& featureFlagsString)
{
    const std::optional<QMEntryFeatureFlags> flags = QMEntryFeatureFlags::fromString(featureFlagsString);
    return flags && flags->hasUnknownFlags();
}

} // namespace

void QMSyncEngineParts::processEntryDownloadRequests(platform::ManagedObjectContext& context)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    platform::FetchRequest request = QMEntryDownloadRequest::fetchRequest();
    request.fetchLimit = kEntryDownloadRequestBatch;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMSyncEngineLogWarn("Unable to fetch entry download requests: %@", fetched.error().localizedDescription());
        return;
    }
    if (fetched->objects.isEmpty())
        return;
    const QDateTime now = engine->now();
    {
        std::lock_guard lock(m_downloadRequestsMutex);
        if (m_lastProcessedEntryDownloadRequests.isValid()
            && m_lastProcessedEntryDownloadRequests.secsTo(now) < kEntryDownloadRequestPauseSeconds) {
            QMSyncEngineLogInfo("Skipping processing download requests because we already processed some recently; "
                                "we want to give the existing ones time to clear out.");
            return;
        }
        m_lastProcessedEntryDownloadRequests = now;
    }
    QMSyncEngineLogInfo("Enqueuing download requests for %@ entries", QString::number(fetched->objects.size()));
    for (platform::ManagedObject* object : fetched->objects) {
        auto* stored = static_cast<QMEntryDownloadRequest*>(object);
        if (waitsForANewerBuild(stored->featureFlagsString()))
            continue;
        const QString journalID = stored->journalID();
        const QString entryID = stored->entryID();
        if (journalID.isEmpty() || entryID.isEmpty())
            continue;
        // The request is deleted once its fetch has succeeded.
        enqueueEntryFetch(journalID, entryID, stored->platform::ManagedObject::objectID(),
            QMSyncEngine::QueuePriority::veryLow, false);
    }
}

void QMSyncEngineParts::validateServerMedia(platform::ManagedObjectContext&)
{
    // The validation of server media arrives with the media steps; remote
    // moments marked for validation stay marked until then.
}
