// Handling a photo the server has no file for: recording when it went missing and removing its
// stored download request.
#include "core/sync/Sync/Media/QMSyncRemoveMissingPhotoOperation.h"

#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QDateTime>

QMSyncRemoveMissingPhotoOperation::QMSyncRemoveMissingPhotoOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, FileType fileType, QString photoID, QString entryID)
    : QMSyncOperation(std::move(context))
    , m_fileType(fileType)
    , m_photoID(std::move(photoID))
    , m_entryID(std::move(entryID))
{
}

void QMSyncRemoveMissingPhotoOperation::main()
{
    if (isCancelled())
        return;
    // Blocks until the store work is done, so result() is settled when main() returns. Once the
    // block is queued, a cancel no longer stops it.
    context().performAndWait([this] { remove(); });
}

void QMSyncRemoveMissingPhotoOperation::remove()
{
    platform::ManagedObjectContext& context = this->context();
    // Without a matching moment there is nowhere to record the miss: the stored request is left
    // alone too, and the result stays `noChange`.
    QMRemoteMoment* moment
        = QMRemoteMoment::remoteMomentWithIdentifier(m_photoID, m_entryID, QStringLiteral("image"), context);
    if (!moment)
        return;
    const QDateTime now = QMClock::currentDateUtc();
    // Shared by the two cases that give up the stored request; a photo that has none is no error.
    const auto dropStoredRequest = [&] {
        if (QMPersistentMediaDownloadRequest* stored
            = QMPersistentMediaDownloadRequest::existingRequestForMomentID(m_photoID, context))
            context.deleteObject(stored);
    };
    switch (m_fileType) {
    case FileType::thumbnail:
        QMSyncEngineLogInfo("Thumbnail reference for %@/%@ not found, setting date to try again", m_entryID, m_photoID);
        moment->setLastFailedThumbnailDownloadDate(now);
        dropStoredRequest();
        break;
    case FileType::fullContent:
        QMSyncEngineLogInfo("Image reference for %@/%@ not found, setting date to try again", m_entryID, m_photoID);
        moment->setLastFailedDownloadDate(now);
        dropStoredRequest();
        break;
    // A miss under the fallback name has a date of its own, so it does not disturb the date of the
    // last failed full download.
    case FileType::fallbackFullContent:
        QMSyncEngineLogInfo(
            "Marking fallback URL as failed for %@/%@, since it was not on the server", m_entryID, m_photoID);
        moment->setDateLastCheckedNaiveURL(now);
        break;
    }
    // Reached for each file type once the moment was found. After a fallback try it means only
    // that a date was set, which the engine still has to save.
    m_result = Result::removed;
}
