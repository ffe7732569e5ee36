// The version-based migration blocks that repair media records and entry bodies, each completing
// exactly once.
#include "core/services/Migrations/QMMediaRepairMigrations.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/Books/QMBook.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QSet>

using platform::Expression;

namespace {

// Photos matching `predicate`, ordered by their entry's creation date
// (newest first when asked) and then by their order in the entry.
platform::FetchRequest photoFetchRequest(const platform::Predicate& predicate, bool newestFirst)
{
    platform::FetchRequest request = QMPhoto::fetchRequest();
    request.predicate = predicate;
    // The second field of a descriptor says whether it sorts ascending, hence the negation. The
    // first key follows the photo's entry relationship to the entry's creation date; photos of one
    // entry tie on it and fall back to their order in the entry.
    request.sortDescriptors = {
        { QMAttachmentRelationships::entry() + u'.' + QMEntryAttributes::creationDate(), !newestFirst },
        { QMAttachmentAttributes::orderInEntry(), true },
    };
    return request;
}

// Inserts a download request for `entry` when it has a uuid and a journal
// with a sync identifier; answers whether it did.
bool insertDownloadRequest(QMEntry* entry, platform::ManagedObjectContext& context, QString* journalID = nullptr)
{
    const QString uuid = entry->uuid();
    QMJournal* journal = entry->journal();
    // All three checks come before the insertion, so a request that could not be filled in never
    // enters the context. They test for null, so an empty but non-null identifier passes.
    if (uuid.isNull() || !journal || journal->syncJournalID().isNull())
        return false;
    // Only inserted here; the caller has to save the context.
    QMEntryDownloadRequest* request = QMEntryDownloadRequest::insertInManagedObjectContext(&context);
    request->setEntryID(uuid);
    request->setJournalID(journal->syncJournalID());
    // Written on success only. On false the caller's string keeps the value it had.
    if (journalID)
        *journalID = journal->syncJournalID();
    return true;
}

} // namespace

QString QMRepairedPhotoType(const QString& type)
{
    static const QString prefix = QStringLiteral("image/");
    QString repaired = type;
    // Searching from the start after each removal strips repeated prefixes, so "image/image/jpeg"
    // becomes "jpeg". It also catches one formed by a removal: "imaimage/ge/png" becomes
    // "image/png" and then "png". Each pass shortens the string by six characters, so the loop
    // ends. The match is case-sensitive.
    for (qsizetype at = repaired.indexOf(prefix); at >= 0; at = repaired.indexOf(prefix))
        repaired.remove(at, prefix.size());
    return repaired;
}

void QMMigrationRepairPhotoTypes(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    context.perform([&context, completion] {
        const platform::FetchRequest request = photoFetchRequest(
            Expression::keyPath(QMAttachmentAttributes::type()).beginsWith(QStringLiteral("image/")), true);
        // Both the fetch and the save can set this, and the single completion at the end of the
        // block passes it on, so no path completes twice.
        std::optional<QMError> error;
        QMResult<QList<QMPhoto*>> photos = QMMigrationFetch<QMPhoto>(context, request);
        if (!photos) {
            error = photos.error();
        } else {
            if (!photos->isEmpty())
                QMLogInfo("Fixing up photo type on %d photos", int(photos->size()));
            for (QMPhoto* photo : *photos) {
                const QString type = photo->type();
                if (!type.isNull())
                    photo->setType(QMRepairedPhotoType(type));
            }
            // Repaired photos no longer match the predicate, so a second run finds only those
            // still left. With nothing changed, the save is skipped.
            if (context.hasChanges()) {
                if (QMStatus saved = context.save(); !saved)
                    error = saved.error();
            }
        }
        if (error)
            QMLogError("Error repairing photo types: %@", *error);
        completion(error);
    });
}

void QMMigrationSeparateFrontAndBackCoverPhotos(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    context.perform([&context, completion] {
        QMResult<QList<QMBook*>> books = QMMigrationFetch<QMBook>(context, QMBook::fetchRequest());
        if (!books) {
            QMLogError("Error separating photos: %@", books.error());
            completion(books.error());
            return;
        }
        QMLogInfo("Separating photos array into front and back photos on %d books", int(books->size()));
        for (QMBook* book : *books) {
            const QList<QMPhoto*> backPhotos = book->backPhotos();
            // A book that already has a front photo is left alone, which makes a second run
            // harmless to books already separated. The test of the first element guards against a
            // null photo in the list.
            if (backPhotos.isEmpty() || !backPhotos.first() || !book->frontPhotos().isEmpty())
                continue;
            // Only the first back photo moves: back photos A and B with no front photo become
            // front A and back B. A book whose single photo was in the back list ends with none
            // there.
            QMPhoto* photo = backPhotos.first();
            book->addFrontPhotosObject(photo);
            book->removeBackPhotosObject(photo);
        }
        // When no book needed separating there is nothing to save, and the migration completes
        // without an error.
        if (context.hasChanges()) {
            if (QMStatus saved = context.save(); !saved) {
                QMLogError("Error saving photos: %@", saved.error().description());
                completion(saved.error());
                return;
            }
        }
        completion(std::nullopt);
    });
}

void QMMigrationFindEntriesWithThumbnailsToUpload(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    context.perform([&context, completion] {
        // Logs and completes in one step, so each failing branch below can return its call
        // directly. It is used only while this block runs, so capturing by reference is sound.
        auto fail = [&](const QMError& error) {
            QMLogWarn("Error performing migration: %@", error.localizedDescription());
            completion(error);
        };
        // The search takes two steps. The remote moments without a thumbnail MD5 give the
        // identifiers, and these then select the local photos that do have thumbnail data.
        platform::FetchRequest momentsRequest = QMRemoteMoment::fetchRequest();
        momentsRequest.predicate = Expression::keyPath(QMRemoteMomentAttributes::thumbnailMD5()).equalTo(nullptr);
        QMResult<QList<QMRemoteMoment*>> moments = QMMigrationFetch<QMRemoteMoment>(context, momentsRequest);
        if (!moments)
            return fail(moments.error());
        QStringList momentIDs;
        for (QMRemoteMoment* moment : *moments) {
            // Moments without an identifier cannot be matched to a photo and are left out of the
            // list.
            if (const QString id = moment->momentID(); !id.isNull())
                momentIDs.append(id);
        }

        // Both parts are needed: a photo whose thumbnail has no data here has nothing to offer,
        // and one whose moment already has an MD5 needs no work.
        const platform::Predicate predicate = Expression::keyPath(QMAttachmentRelationships::thumbnail() + u'.'
                                                  + QMPhotoThumbnailAttributes::hasThumbnailData())
                                                  .equalTo(true)
            && Expression::keyPath(QMAttachmentAttributes::identifier()).in(momentIDs);
        QMResult<QList<QMPhoto*>> photos = QMMigrationFetch<QMPhoto>(context, photoFetchRequest(predicate, true));
        if (!photos)
            return fail(photos.error());
        QList<QMEntry*> entries;
        for (QMPhoto* photo : *photos) {
            // A photo can match without belonging to an entry; there is then nothing to update.
            if (QMEntry* entry = photo->entry())
                entries.append(entry);
        }
        if (!entries.isEmpty()) {
            QMLogInfo("Found %d entries with thumbnails to re-upload", int(entries.size()));
            // updateChangeID is the one change made to each entry. The save that follows stands in
            // this branch because without entries the context was not touched.
            for (QMEntry* entry : entries)
                entry->updateChangeID();
            if (QMStatus saved = context.save(); !saved)
                return fail(saved.error());
        }
        completion(std::nullopt);
    });
}

void QMMigrationResyncAudiosWithMissingMD5(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    platform::FetchRequest request = QMAudio::fetchRequest();
    request.predicate = Expression::keyPath(QMAttachmentAttributes::md5()).equalTo(nullptr);
    context.perform([&context, completion, request] {
        QMResult<QList<QMAudio*>> audios = QMMigrationFetch<QMAudio>(context, request);
        if (!audios) {
            // The failure is only logged at debug level. The migration completes without an error
            // and so counts as done.
            QMLogDebug("%@", QStringLiteral("Error fetching audios without an md5: ") + audios.error().description());
            completion(std::nullopt);
            return;
        }
        // A set, because an entry may hold several audios without an MD5 and one download request
        // per entry is enough. The order in which the requests are inserted is therefore not
        // defined.
        QSet<QMEntry*> entries;
        for (QMAudio* audio : *audios) {
            if (QMEntry* entry = audio->entry())
                entries.insert(entry);
        }
        for (QMEntry* entry : entries) {
            // Entries without a uuid, or whose journal has no sync identifier, get no request and
            // no log line.
            if (insertDownloadRequest(entry, context))
                QMLogDebug("%@",
                    QStringLiteral("Running missing md5 migration for audio in entry with entryID: ") + entry->uuid());
        }
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

void QMMigrationFixIsPromiseOnVideos(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    // Lives outside the block so that the completion can be called after performAndWait has
    // returned, on the calling thread and no longer inside the context's block. The early return
    // in the block leads to the same single completion.
    std::optional<QMError> error;
    context.performAndWait([&] {
        platform::FetchRequest request = QMRemoteMoment::fetchRequest();
        // Both conditions must hold: no file MD5, and not marked as a promise. The moment itself
        // is not changed here; only a request is inserted for it.
        request.predicate = Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).equalTo(nullptr)
            && Expression::keyPath(QMRemoteMomentAttributes::isPromise()).equalTo(false);
        QMResult<QList<QMRemoteMoment*>> moments = QMMigrationFetch<QMRemoteMoment>(context, request);
        if (!moments) {
            error = moments.error();
            return;
        }
        for (QMRemoteMoment* moment : *moments) {
            const QString momentID = moment->momentID();
            QMRemoteEntry* remoteEntry = moment->entry();
            // The request needs the moment, entry and journal identifiers. A moment lacking one of
            // them is skipped before the insertion, so no partly filled request is saved.
            if (momentID.isNull() || !remoteEntry || remoteEntry->uuid().isNull())
                continue;
            QMRemoteJournal* remoteJournal = remoteEntry->journal();
            if (!remoteJournal || remoteJournal->journalID().isNull())
                continue;
            auto* notice = QMPersistentUnfulfillMediaRequest::insertInManagedObjectContext(&context);
            notice->setJournalID(remoteJournal->journalID());
            notice->setEntryID(remoteEntry->uuid());
            notice->setMomentID(momentID);
        }
        // One save covers all requests. If it fails, its error reaches the completion and the
        // migration gets no record.
        if (QMStatus saved = context.save(); !saved)
            error = saved.error();
    });
    completion(error);
}

void QMMigrationFixEntriesWithNoBody(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        // Both fields must be null. An entry with an empty but non-null text does not match.
        request.predicate = Expression::keyPath(QMEntryAttributes::markdownText()).equalTo(nullptr)
            && Expression::keyPath(QMEntryAttributes::richTextJSON()).equalTo(nullptr);
        QMResult<QList<QMEntry*>> entries = QMMigrationFetch<QMEntry>(context, request);
        if (!entries) {
            completion(entries.error());
            return;
        }
        for (QMEntry* entry : *entries) {
            // Filled by insertDownloadRequest on success and needed only for the log line.
            QString journalID;
            if (insertDownloadRequest(entry, context, &journalID))
                QMLogInfo("Found entry %@/%@ with no body. Scheduling a re-download.", journalID, entry->uuid());
        }
        QMStatus saved = context.save();
        // The outcome of the save decides: a failure is reported, so the migration is not
        // recorded.
        completion(saved ? std::nullopt : std::optional<QMError>(saved.error()));
    });
}

void QMMigrationAddMissingAudioDurationValues(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    platform::FetchRequest request = QMAudio::fetchRequest();
    // The parentheses matter, as && binds tighter than ||. Without them audios with no duration
    // would match even when they have no data to read one from.
    request.predicate = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true)
        && (Expression::keyPath(QMAttachmentAttributes::duration()).equalTo(0)
            || Expression::keyPath(QMAttachmentAttributes::duration()).equalTo(nullptr));
    // Audios are brought in 50 at a time, which limits how much is loaded at once in a large
    // store.
    request.fetchBatchSize = 50;
    const platform::DispatchGroup group;
    std::optional<QMError> error;
    // Waiting here means the group has been entered for every audio before notify is called below.
    // With an asynchronous perform the group could still be empty and the migration would complete
    // too early.
    context.performAndWait([&] {
        QMResult<QList<QMAudio*>> audios = QMMigrationFetch<QMAudio>(context, request);
        if (!audios) {
            error = audios.error();
            return;
        }
        const qsizetype count = audios->size();
        for (qsizetype i = 0; i < count; ++i) {
            QMAudio* audio = (*audios)[i];
            // Taken while on the context's queue and kept as text, so the handler has the ID for
            // its log line.
            const QString objectID = audio->objectID().description();
            // Entered before the load starts, because a handler that runs at once would otherwise
            // leave a group not yet entered.
            group.enter();
            QMLogDebug("%@",
                QStringLiteral("Running migration for audio %1 of %2 with ID: %3").arg(i).arg(count).arg(objectID));
            // The audio lives as long as the context, which outlives this
            // migration's completion; the handler may run at once, on this
            // queue, where performAndWait runs the block directly.
            audio->loadDurationWithHandler([&context, group, audio, objectID](double seconds) {
                // The handler may arrive on another thread, so the audio is changed on the
                // context's queue. Waiting for that, and not just queueing it, makes sure the
                // duration is set before the group is left.
                context.performAndWait([&] {
                    QMLogDebug("%@",
                        QStringLiteral("Setting audio duration ")
                            + QString::number(seconds, 'g', QLocale::FloatingPointShortest)
                            + QStringLiteral(" for audio with ID: ") + objectID);
                    audio->setDurationValue(seconds);
                });
                // Balances the enter above, once per audio. The migration completes only when
                // every handler has run.
                group.leave();
            });
        }
    });
    // Set only when the fetch failed, before any audio entered the group. Returning here keeps the
    // notify below from completing a second time.
    if (error) {
        completion(error);
        return;
    }
    // Runs once the last handler has left the group, or straight away when no audio matched. The
    // durations are saved together here and not one by one, and the save is over before the
    // completion is called, after which the operation lets go of the context.
    group.notify(platform::DispatchQueue::global(), [&context, completion] {
        context.performAndWait([&] { saveIfPossible(context); });
        completion(std::nullopt);
    });
}
