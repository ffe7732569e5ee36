// The thumbnail operations: the download scan of missing thumbnail images, and updating thumbnail
// data from downloads.
#include "core/sync/Sync/Media/QMSyncThumbnailOperations.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QFile>
#include <QHash>
#include <QSet>

using platform::Expression;

namespace {

// Counted over the whole process, logged or not.
std::atomic<int> g_thumbnailsWithoutRemoteHash = 0;

// The string is built on first use and then shared, so the predicates below all name the same path
// from a thumbnail to its journal.
const QString& thumbnailJournalSyncIDPath()
{
    static const QString path = QStringLiteral("attachment.entry.journal.syncJournalID");
    return path;
}

} // namespace

QString QMSyncThumbnailDownloadScanResult::description() const
{
    return kind == Kind::completed ? QStringLiteral("completed(%1 requests)").arg(requests.size())
                                   : QStringLiteral("didNotComplete");
}

QMSyncThumbnailDownloadScan::QMSyncThumbnailDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    std::optional<QMSyncEntryIdentifier> entryID, std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_entryID(std::move(entryID))
    , m_clock(std::move(clock))
{
}

// The entry stays unset, so the scan takes the burst's branch even when the burst turns out to be
// empty and does not widen to all thumbnails.
QMSyncThumbnailDownloadScan::QMSyncThumbnailDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_burst(std::move(burst))
    , m_clock(std::move(clock))
{
}

int QMSyncThumbnailDownloadScan::missingHashWarningCount()
{
    return g_thumbnailsWithoutRemoteHash;
}

void QMSyncThumbnailDownloadScan::main()
{
    if (isCancelled())
        return;
    // Taken before the wait for the context, so entries added to the burst during that wait are
    // not part of this scan.
    if (m_burst)
        m_burstEntryIDs = m_burst->take();
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    // The block fills a local variable by reference, which works only because the call does not
    // return before the block has run.
    context().performAndWait([&] {
        if (!isCancelled())
            requests = scan();
    });
    // A cancel noticed only inside the block also ends here, as completed with no requests;
    // didNotComplete remains only after the early return.
    m_result = { QMSyncThumbnailDownloadScanResult::Kind::completed, std::move(requests) };
}

QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> QMSyncThumbnailDownloadScan::scan()
{
    platform::ManagedObjectContext& context = this->context();
    // The conditions every scope shares: the image is missing, and the journal is synced and not
    // hidden.
    platform::Predicate predicate = Expression::keyPath(QMPhotoThumbnailAttributes::hasThumbnailData()).equalTo(false)
        && Expression::keyPath(thumbnailJournalSyncIDPath()).notEqualTo(nullptr)
        && Expression::keyPath(QStringLiteral("attachment.entry.journal.hidden")).equalTo(false);
    // Each scope is fetched on its own. One entry or a full scan makes one scope, a burst one for
    // each journal part, and an empty burst none, so nothing is fetched.
    QList<platform::Predicate> scopes;
    if (m_entryID) {
        scopes.append(predicate && Expression::keyPath(thumbnailJournalSyncIDPath()).equalTo(m_entryID->journalID)
            && Expression::keyPath(QStringLiteral("attachment.entry.uuid")).equalTo(m_entryID->UUID));
    } else if (m_burst) {
        // The uuids are paired with their own journal. One list of journals beside one list of
        // uuids would also match an entry with the same uuid in another journal of the burst.
        for (const QMSyncEntryScanBurst::JournalPart& part : QMSyncEntryScanBurst::journalParts(m_burstEntryIDs)) {
            scopes.append(predicate && Expression::keyPath(thumbnailJournalSyncIDPath()).equalTo(part.journalID)
                && Expression::keyPath(QStringLiteral("attachment.entry.uuid")).in(part.UUIDs));
        }
    } else {
        scopes.append(predicate);
    }
    QList<QMPhotoThumbnail*> thumbnails;
    for (const platform::Predicate& scope : scopes) {
        platform::FetchRequest request = QMPhotoThumbnail::fetchRequest();
        request.predicate = scope;
        request.propertiesToFetch = { QMPhotoThumbnailAttributes::md5(), QMPhotoThumbnailRelationships::attachment() };
        QMResult<QList<QMPhotoThumbnail*>> found = QMFetchRecords<QMPhotoThumbnail>(context, request);
        // One failed fetch gives up the whole scan, including the thumbnails already found by
        // earlier scopes.
        if (!found) {
            QMSyncEngineLogWarn("THUMBNAIL DOWNLOAD SCAN - Error %@", found.error().description());
            return {};
        }
        thumbnails += *found;
    }
    const QDateTime now = m_clock->now();
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    for (QMPhotoThumbnail* thumbnail : thumbnails) {
        QMAttachment* attachment = thumbnail->attachment();
        QMEntry* entry = attachment ? attachment->entry() : nullptr;
        QMJournal* journal = entry ? entry->journal() : nullptr;
        const QString attachmentID = attachment ? attachment->identifier() : QString();
        const QString entryUUID = entry ? entry->uuid() : QString();
        const QString journalID = journal ? journal->syncJournalID() : QString();
        // The predicate asks only about the journal's identifier, so the attachment's and the
        // entry's are checked here; all three are needed to name the download.
        if (attachmentID.isEmpty() || entryUUID.isEmpty() || journalID.isEmpty())
            continue;
        QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(attachmentID, entryUUID, context);
        if (moment && !moment->thumbnailMD5().isEmpty() && moment->shouldAttemptThumbnailDownload(now)) {
            // The server's digest comes first and the thumbnail's own second. Both are strings and
            // may differ, so their order matters.
            requests.append(std::make_shared<QMNSMediaDownloadClientRequest>(moment->thumbnailMD5(), thumbnail->md5(),
                attachmentID, entryUUID, journalID, QMNSMediaDownloadType::thumbnail, false));
            continue;
        }
        // fetch_add returns the value before the addition: the first ten thumbnails get 0 to 9 and
        // are logged, the eleventh gets 10 and is only counted. Being atomic, it never gives two
        // scans the same number.
        if (g_thumbnailsWithoutRemoteHash.fetch_add(1) < maximumMissingHashWarnings)
            QMSyncEngineLogWarn("Found a thumbnail object (%@/%@/%@) with no remote md5. We have no way of downloading "
                                "this image. (This will only be logged 10 times per app launch.)",
                journalID, entryUUID, attachmentID);
    }
    return requests;
}

// ---- Thumbnail data ----

QString QMSyncUpdateThumbnailDataResult::description() const
{
    switch (kind) {
    case Kind::error:
        return QStringLiteral("error(%1)").arg(error ? error->description() : QString());
    case Kind::completed:
        return QStringLiteral("completed(%1)").arg(count);
    case Kind::didNotComplete:
        break;
    }
    return QStringLiteral("didNotComplete");
}

QMSyncUpdateThumbnailDataOperation::QMSyncUpdateThumbnailDataOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, QString md5, QUrl dataURL,
    QList<QMSyncAttachmentIdentifier> additionalMomentIDs)
    : QMSyncOperation(std::move(context))
    , m_md5(std::move(md5))
    , m_dataURL(std::move(dataURL))
    , m_additionalMomentIDs(std::move(additionalMomentIDs))
{
}

void QMSyncUpdateThumbnailDataOperation::main()
{
    if (isCancelled())
        return;
    int count = 0;
    // Cancellation is not checked again from here on: once begun, the update goes through all its
    // thumbnails.
    context().performAndWait([&] { count = update(); });
    m_result = { QMSyncUpdateThumbnailDataResult::Kind::completed, count, std::nullopt };
}

// Gathers the thumbnails from two sources, by digest and by named attachment, and then imports the
// one downloaded file into each.
int QMSyncUpdateThumbnailDataOperation::update()
{
    platform::ManagedObjectContext& context = this->context();
    platform::FetchRequest request = QMPhotoThumbnail::fetchRequest();
    // Only thumbnails still without data are matched by digest, so those already filled are not
    // written again by this path.
    request.predicate = Expression::keyPath(QMPhotoThumbnailAttributes::md5()).equalTo(m_md5)
        && Expression::keyPath(QMPhotoThumbnailAttributes::hasThumbnailData()).equalTo(false);
    QMResult<QList<QMPhotoThumbnail*>> matching = QMFetchRecords<QMPhotoThumbnail>(context, request);
    QList<QMPhotoThumbnail*> thumbnails = matching ? *matching : QList<QMPhotoThumbnail*>();
    // A failed fetch costs only the matches by digest; the named attachments are still served.
    if (!matching)
        QMSyncEngineLogWarn("UPDATE THUMBNAIL DATA - Error %@", matching.error().description());
    // These are taken without looking at their digest or at whether they have data, so an image
    // already present is replaced.
    for (const QMSyncAttachmentIdentifier& identifier : m_additionalMomentIDs) {
        QMAttachment* attachment = QMAttachment::fetchAttachment(identifier, context);
        if (QMPhotoThumbnail* thumbnail = attachment ? attachment->thumbnail() : nullptr) {
            // A named attachment's thumbnail is often found by its digest as well. Without this
            // check it would be imported and counted twice.
            if (!thumbnails.contains(thumbnail))
                thumbnails.append(thumbnail);
        }
    }
    // The same source file is read for each thumbnail, so it has to stay in place until the loop
    // ends.
    for (QMPhotoThumbnail* thumbnail : thumbnails) {
        const QUrl own = thumbnail->dataURL();
        if (own.isEmpty())
            continue;
        // The file is named by its digest; the import writes it anew.
        QFile::remove(own.toLocalFile());
        // A failed import is logged and the loop goes on, so one thumbnail does not hold up the
        // others.
        if (QMStatus imported = thumbnail->importThumbnailDataFromURL(m_dataURL); !imported)
            QMSyncEngineLogWarn(
                "UPDATE THUMBNAIL DATA - Unable to import %@: %@", m_md5, imported.error().description());
    }
    // Counts what was found: with three thumbnails, one without a data URL and one whose import
    // failed, the count is still 3.
    return int(thumbnails.size());
}

// ---- Re-upload ----

QMSyncThumbnailReUploadScan::QMSyncThumbnailReUploadScan(std::shared_ptr<platform::ManagedObjectContext> context)
    : QMSyncOperation(std::move(context))
{
}

void QMSyncThumbnailReUploadScan::main()
{
    if (isCancelled())
        return;
    context().performAndWait([this] { scan(); });
}

// Works in two steps: it first collects the entries to repair, then gives each a new change
// identifier and saves once.
void QMSyncThumbnailReUploadScan::scan()
{
    platform::ManagedObjectContext& context = this->context();
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = Expression::keyPath(QMRemoteMomentAttributes::thumbnailMD5()).equalTo(nullptr)
        && Expression::keyPath(QMRemoteMomentAttributes::momentType()).notEqualTo(QStringLiteral("audio"));
    QMResult<QList<QMRemoteMoment*>> moments = QMFetchRecords<QMRemoteMoment>(context, request);
    // After a failed fetch no entry is touched and nothing is saved.
    if (!moments) {
        QMLogError("THUMBNAIL REUPLOAD SCAN - Error %@", moments.error().description());
        return;
    }
    // The set tells quickly whether an entry is already listed; the list keeps the order in which
    // the entries were found.
    QList<QMEntry*> entries;
    QSet<QMEntry*> marked;
    for (QMRemoteMoment* moment : *moments) {
        QMRemoteEntry* remoteEntry = moment->entry();
        QMRemoteJournal* remoteJournal = remoteEntry ? remoteEntry->journal() : nullptr;
        const QString momentID = moment->momentID();
        const QString uuid = remoteEntry ? remoteEntry->uuid() : QString();
        const QString journalID = remoteJournal ? remoteJournal->journalID() : QString();
        if (momentID.isEmpty() || uuid.isEmpty() || journalID.isEmpty())
            continue;
        // The remote moment leads back to the local entry by uuid and journal. The entry, its
        // attachment or the thumbnail may be absent here, and then there is nothing to send.
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, journalID, context);
        QMAttachment* attachment = entry ? entry->attachmentWithIdentifier(momentID) : nullptr;
        QMPhotoThumbnail* thumbnail = attachment ? attachment->thumbnail() : nullptr;
        // Without local thumbnail data a new upload could not fill the gap. An entry is taken once
        // however many of its thumbnails are missing: three such photos in one entry lead to one
        // new change identifier.
        if (!thumbnail || !thumbnail->hasThumbnailDataValue() || marked.contains(entry))
            continue;
        QMSyncEngineLogDebug("Marking entry %@/%@ for re-upload to repair missing thumbnails", journalID, uuid);
        marked.insert(entry);
        entries.append(entry);
    }
    for (QMEntry* entry : entries)
        entry->updateChangeID();
    // The context is left unsaved when no entry was marked, as this scan has then changed nothing.
    if (!entries.isEmpty())
        saveIfPossible(context);
}
