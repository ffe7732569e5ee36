// The local clean-up of media: live attachment objects and the unreferenced files in the media
// storage folders.
#include "core/sync/Sync/CleanUp/QMWallE.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/CleanUp/QMWallEWorkContext.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/DispatchQueue.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/PersistentStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

using platform::Expression;
using platform::ManagedObjectContext;

namespace {

// Fetches the objects of an entity by name, all of them when no predicate is given. The error is
// passed on rather than turned into an empty list, since a caller that took a failure for "no
// records" would treat files in use as unreferenced.
QMResult<QList<platform::ManagedObject*>> wallEFetchAll(
    ManagedObjectContext& context, const QString& entityName, const std::optional<platform::Predicate>& predicate = {})
{
    platform::FetchRequest request;
    request.entityName = entityName;
    if (predicate)
        request.predicate = *predicate;
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    return fetched->objects;
}

// "2024-05-01 14:03:07+02:00", in the local time zone.
QString wallEAddedDateText(const QDateTime& date)
{
    QString text = date.toLocalTime().toString(Qt::ISODate);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    return text;
}

// Only a photo can be a cover, so other kinds of attachment, and null, answer false.
bool wallEIsBookCover(platform::ManagedObject* attachment)
{
    auto* photo = dynamic_cast<QMPhoto*>(attachment);
    return photo && (photo->bookFrontCover() || photo->bookBackCover());
}

} // namespace

QMWallE::QMWallE()
    : m_removeFile([](const QString& path) { return QFile::remove(path); })
{
}

// Delegates to the default constructor so that m_removeFile is set here too;
// collectUnreferencedMediaFiles calls it without testing it.
QMWallE::QMWallE(std::shared_ptr<QMStoreStack> dataModel)
    : QMWallE()
{
    m_overrideDataModel = std::move(dataModel);
}

// Asked again by each step instead of being kept, so an override set later takes effect at the
// next step.
std::shared_ptr<QMStoreStack> QMWallE::dataModel() const
{
    return m_overrideDataModel ? m_overrideDataModel : QMStoreStack::shared();
}

QMStatus QMWallE::collectMedia()
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    // A stack without an open store counts as missing, because an empty answer about records must
    // not be read as "no file is referenced".
    if (!stack || stack->coordinator().persistentStores().isEmpty()) {
        QMLogInfo("Skipping media collection because there is no persistent store coordinator.");
        return wallEMissingCoordinator();
    }
    // Records go before files: a file named only by an attachment deleted here is then
    // unreferenced in the same pass, and goes unless it is too young. A failure stops the pass
    // before any file is touched.
    if (QMStatus objects = collectLiveAttachmentObjects(); !objects)
        return objects;
    return collectUnreferencedMediaFiles(*stack);
}

QMStatus QMWallE::collectLiveAttachmentObjects()
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!stack || stack->coordinator().persistentStores().isEmpty())
        return wallEMissingCoordinator();
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    QMStatus result;
    // The context has a private queue, so its objects are fetched, read and deleted inside this
    // block; only the status leaves it.
    context->performAndWait([&] {
        const QMResult<QList<platform::ManagedObject*>> unattached
            = wallEFetchAll(*context, QStringLiteral("Attachment"),
                Expression::keyPath(QMAttachmentRelationships::entry()).equalTo(Expression::constant(QVariant())));
        if (!unattached) {
            result = unattached.error();
            return;
        }
        for (platform::ManagedObject* object : *unattached) {
            // A cover belongs to a book instead of an entry, so it matches the fetch above
            // although it is in use.
            if (wallEIsBookCover(object))
                continue;
            auto* attachment = static_cast<QMAttachment*>(object);
            QMLogInfo("WallE deleting unused attachment %@ (%@)", attachment->identifier(), attachment->momentType());
            context->deleteObject(object);
        }
        saveIfPossible(*context);
    });
    return result;
}

QMStatus QMWallE::collectUnreferencedMediaFiles(QMStoreStack& stack)
{
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(stack);
    QMStatus result;
    QList<QUrl> folders;
    QSet<QString> referenced;
    // Stored digests as written, also those no data URL is built for (not
    // 32 lower-case hexadecimal digits): a file named by one stays.
    QSet<QString> referencedNames;
    // Objects may be read only on the context's queue, so the block copies out plain URLs, paths
    // and digests. The file work after it needs no context and does not hold up the queue.
    context->performAndWait([&] {
        folders = { QMPhoto::directoryStorageURLForManagedContext(*context),
            QMAudio::directoryStorageURLForManagedContext(*context),
            QMVideo::directoryStorageURLForManagedContext(*context),
            QMPDFAttachment::directoryStorageURLForManagedContext(*context),
            QMPhotoThumbnail::thumbnailStorageDirectoryForContext(*context) };
        // Both entities are needed because the folders above hold the files of both; with one left
        // out, its files would all look unreferenced.
        for (const QString& entity : { QStringLiteral("Attachment"), QStringLiteral("PhotoThumbnail") }) {
            const QMResult<QList<platform::ManagedObject*>> objects = wallEFetchAll(*context, entity);
            if (!objects) {
                result = objects.error();
                return;
            }
            for (platform::ManagedObject* object : *objects) {
                const QUrl url = entity == QStringLiteral("Attachment")
                    ? static_cast<QMAttachment*>(object)->dataURL()
                    : static_cast<QMPhotoThumbnail*>(object)->dataURL();
                // An empty URL would add an empty path to the set, so it is passed over; the
                // digest below may still protect the file.
                if (!url.isEmpty())
                    referenced.insert(url.toLocalFile());
                const QString digest = entity == QStringLiteral("Attachment")
                    ? static_cast<QMAttachment*>(object)->md5()
                    : static_cast<QMPhotoThumbnail*>(object)->md5();
                if (!digest.isEmpty())
                    referencedNames.insert(digest);
            }
        }
    });
    // A failed fetch leaves the two sets incomplete, and going on would remove files that records
    // still use.
    if (!result)
        return result;

    const QDateTime now = QMClock::currentDateUtc();
    // Every folder is listed before anything goes, so the count logged
    // is that of the whole pass.
    QFileInfoList collected;
    for (const QUrl& folder : folders) {
        // A kind of media without a storage folder is passed over, as an empty path would make
        // QDir list the working directory.
        if (folder.isEmpty())
            continue;
        const QFileInfoList files
            = QDir(folder.toLocalFile())
                  .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        // A file stays if its full path is referenced or if its name up to the last dot is a
        // stored digest. For a digest D, both "D.jpeg" and "D.png" stay, whatever extension the
        // record would give.
        for (const QFileInfo& file : files) {
            if (referenced.contains(file.absoluteFilePath()) || referencedNames.contains(file.completeBaseName()))
                continue;
            // The status-change time is when the file last got its name in
            // this folder (written or moved in).
            const QDateTime added = file.metadataChangeTime().toUTC();
            // With the default of 900 seconds the limit is 900000 ms: a file changed 10 minutes
            // ago (600000) stays, one changed 20 minutes ago (1200000) is collected. A time in the
            // future gives a negative age and stays too. A file without a valid time has no such
            // protection.
            if (added.isValid() && added.msecsTo(now) < qint64(m_mediaFileImmunityPeriod * 1000))
                continue;
            collected.append(file);
        }
    }

    // The store's path serves only the log lines below, which show each file relative to the
    // store's folder, or in full when there is no path.
    const auto stores = stack.coordinator().persistentStores();
    const QString storePath = stores.isEmpty() ? QString() : stores.first()->URL().toLocalFile();
    const QDir storeFolder = QFileInfo(storePath).absoluteDir();
    for (const QFileInfo& file : std::as_const(collected)) {
        // The process ends: the rest goes at the next pass.
        if (QMStoreWork::ending())
            break;
        const QDateTime added = file.metadataChangeTime();
        const QString dateText = added.isValid() ? wallEAddedDateText(added) : QStringLiteral("(no date available)");
        const QString shownPath
            = storePath.isEmpty() ? file.absoluteFilePath() : storeFolder.relativeFilePath(file.absoluteFilePath());
        QMLogInfo("WallE removing file added on %@ -- %@", dateText, shownPath);
        // A file that will not go stays for the next pass; the others still go.
        m_removeFile(file.absoluteFilePath());
    }
    QMLogInfo("Collecting %@ photo/thumbnail files.", collected.size());
    return {};
}

// ---- Freeing disk space ----

namespace {

// Leads from a remote moment through its entry to the journal's sync identifier, which limits a
// purge to one journal.
const QString kRemoteMomentJournalIDPath = QStringLiteral("entry.journal.journalID");

// The moment identifiers of the remote moments matching `predicate`.
QMResult<QStringList> wallERemoteMomentIDs(ManagedObjectContext& context, const platform::Predicate& predicate)
{
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = predicate;
    // Only the identifier is read from these records, so only that property is asked for.
    request.propertiesToFetch = { QMRemoteMomentAttributes::momentID() };
    QMResult<QList<QMRemoteMoment*>> moments = QMFetchRecords<QMRemoteMoment>(context, request);
    if (!moments)
        return moments.error();
    QStringList identifiers;
    for (QMRemoteMoment* moment : *moments) {
        // A moment without an identifier cannot be matched to an attachment.
        if (!moment->momentID().isEmpty())
            identifiers.append(moment->momentID());
    }
    return identifiers;
}

// The digests of the attachments whose media the server lacks.
QSet<QString> wallEMD5sOfMediaMissingOnServer(ManagedObjectContext& context)
{
    // A remote moment without a file digest stands for media the server does not hold.
    QMResult<QStringList> missing
        = wallERemoteMomentIDs(context, Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).equalTo(nullptr));
    if (!missing) {
        QMLogWarn("Error retrieving md5s: %@", missing.error().description());
        return {};
    }
    QSet<QString> digests;
    for (const QString& identifier : *missing) {
        // The moment's identifier is also the attachment's, which leads to the local digest. A
        // moment without a local attachment, or whose attachment has no digest, adds nothing.
        QMAttachment* attachment = QMAttachment::existingAttachmentWithIdentifier(identifier, context);
        if (attachment && !attachment->md5().isEmpty())
            digests.insert(attachment->md5());
    }
    return digests;
}

} // namespace

// Works in three stages: find the attachments whose media the server holds, drop those whose file
// something else still needs, then save the changed flags and delete the files. It saves the whole
// context, so the context should carry no unrelated changes.
QMStatus QMWallE::purgeFullResolutionMedia(ManagedObjectContext& context, const std::optional<QString>& journalID,
    const std::optional<platform::ManagedObjectID>& journalObjectID)
{
    platform::Predicate present = Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).notEqualTo(nullptr);
    // The journal limits the work twice: here by sync identifier over the remote moments, and
    // below by object over the attachments' entries.
    if (journalID)
        present = present && Expression::keyPath(kRemoteMomentJournalIDPath).equalTo(*journalID);
    QMResult<QStringList> presentIDs = wallERemoteMomentIDs(context, present);
    if (!presentIDs) {
        if (!journalID)
            return presentIDs.error();
        QMLogWarn("Error retrieving ids for remote moments with data: %@", presentIDs.error().description());
        presentIDs = QStringList();
    }
    const QSet<QString> missingOnServer = wallEMD5sOfMediaMissingOnServer(context);

    platform::FetchRequest request = QMAttachment::fetchRequest();
    // An attachment already marked as having no data is left out, so a second run does not handle
    // it again.
    platform::Predicate candidates = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true)
        && Expression::keyPath(QMAttachmentAttributes::identifier()).in(*presentIDs);
    if (journalObjectID)
        candidates = candidates && Expression::keyPath(QStringLiteral("entry.journal")).equalTo(*journalObjectID);
    request.predicate = candidates;
    request.sortDescriptors = { { QMAttachmentAttributes::date(), true } };
    QMResult<QList<QMAttachment*>> found = QMFetchRecords<QMAttachment>(context, request);
    if (!found)
        return found.error();
    // Candidates are told apart from other holders by pointer, which works because both fetches
    // run in this one context.
    const QSet<QMAttachment*> purged(found->cbegin(), found->cend());

    // The files other attachments with data keep: shared by digest.
    platform::FetchRequest holders = QMAttachment::fetchRequest();
    holders.predicate = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
    QMResult<QList<QMAttachment*>> withData = QMFetchRecords<QMAttachment>(context, holders);
    if (!withData)
        return withData.error();
    // Example: A in the purged journal and B in another share one file. B is not a candidate, so
    // the path is kept; A is then skipped below and keeps both its file and its flag.
    QSet<QString> keptFiles;
    for (QMAttachment* attachment : *withData) {
        if (!purged.contains(attachment))
            keptFiles.insert(attachment->dataURL().toLocalFile());
    }

    QStringList filesToDelete;
    for (QMAttachment* attachment : *found) {
        const QUrl url = attachment->dataURL();
        // The flag and the file go together: an attachment skipped here keeps hasData. The digest
        // test also covers candidates that share a file with an upload still pending.
        if (url.isEmpty() || missingOnServer.contains(attachment->md5()) || keptFiles.contains(url.toLocalFile()))
            continue;
        attachment->setHasDataValue(false);
        // When two candidates share a file, both are marked and the path is listed twice.
        filesToDelete.append(url.toLocalFile());
    }
    // The flags first: a save that fails leaves every file in place.
    if (QMStatus saved = context.save(); !saved)
        return saved;
    for (const QString& path : std::as_const(filesToDelete)) {
        QFile file(path);
        // The existence test passes over a path listed twice, or a file that was already gone,
        // without a log line. A failed removal is only logged, since the flags are already saved.
        if (file.exists() && !file.remove())
            QMLogDebug("Error removing photo data for photo: %@", file.errorString());
    }
    return {};
}

void QMWallE::purgeFullResolutionMediaKnownPresentOnServer(std::function<void(std::optional<QMError>)> completion)
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!stack || stack->coordinator().persistentStores().isEmpty()) {
        QMLogInfo("Skipping full resolution photos collection because there is no persistent store coordinator.");
        return;
    }
    // The block shares ownership of the context, which keeps it alive after this function has
    // returned.
    std::shared_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    context->perform([context, completion = std::move(completion)] {
        // No journal is given, so the fetch covers the remote moments and attachments of every
        // journal.
        const QMStatus purged = purgeFullResolutionMedia(*context, std::nullopt, std::nullopt);
        if (!purged)
            QMLogWarn("Error purging local photo data: %@", purged.error().description());
        // Called on the context's private queue, with no value on success. An empty completion is
        // allowed.
        if (completion)
            completion(purged ? std::nullopt : std::optional(purged.error()));
    });
}

void QMWallE::purgeFullResolutionMediaKnownPresentOnServer(
    QMJournal* journal, std::function<void(std::optional<QMError>)> completion)
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    // A null journal gives an empty identifier and so leaves by the same way as a journal that has
    // none; below this check journal is not null.
    const QString journalID = journal ? journal->syncJournalID() : QString();
    if (!stack || stack->coordinator().persistentStores().isEmpty() || journalID.isEmpty()) {
        QMLogInfo("Skipping full resolution photos collection because there is no persistent store coordinator.");
        return;
    }
    // The journal belongs to another context, so only its object ID is handed to the work context,
    // never the object itself.
    const platform::ManagedObjectID journalObjectID = journal->objectID();
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    QMStatus purged;
    // The wait makes it right for the block to capture locals by reference and for the context to
    // end with this function.
    context->performAndWait([&] { purged = purgeFullResolutionMedia(*context, journalID, journalObjectID); });
    if (!purged)
        QMLogWarn("Error purging local photo data: %@", purged.error().description());
    const std::optional<QMError> error = purged ? std::nullopt : std::optional(purged.error());
    // Queued rather than called, so the completion runs after the purge even when the caller is on
    // the main thread. It holds a copy of the error because the locals are gone by then.
    platform::DispatchQueue::main().async([completion = std::move(completion), error] {
        if (completion)
            completion(error);
    });
}
