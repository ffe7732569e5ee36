// The built-in named migrations that repair records of the store.

#include "core/services/Migrations/QMNamedMigrationBlocks.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMEntrySyncState.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QFileInfo>
#include <QHash>

using platform::Expression;

namespace {

constexpr qint64 maxThumbnailDimension = qint64(MaxThumbnailDimension);
// Caps how many uuids go into one fetch and how many entries share one save. With 25000 entries
// the slices start at 0, 10000 and 20000, and the last holds 5000.
constexpr qsizetype remoteEntrySliceSize = 10000;
constexpr qsizetype syncStateSliceSize = 5000;
// Serves both as the fetch batch size and as the save interval, so the two stay in step.
constexpr int fileSizeSaveInterval = 100;
inline const QString journalSyncCursorName = QStringLiteral("journalSync");

// Turns a save's status into the argument a completion takes: success becomes no error, and a
// failure passes its error on.
std::optional<QMError> errorOf(const QMStatus& status)
{
    return status ? std::nullopt : std::optional<QMError>(status.error());
}

// Finds the sync cursor of that name, or null. A failed fetch is treated as an empty result, so
// callers cannot tell it from a missing cursor. Call on the context's queue.
QMSyncCursor* syncCursorNamed(const QString& name, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMSyncCursor::fetchRequest();
    request.predicate = Expression::keyPath(QMSyncCursorAttributes::name()).equalTo(name);
    request.fetchLimit = 1;
    const QList<QMSyncCursor*> cursors = QMMigrationFetch<QMSyncCursor>(context, request).valueOr({});
    return cursors.isEmpty() ? nullptr : cursors.first();
}

// Joins two names into a path that crosses a relationship: "a" and "b" give "a.b".
QString keyPath(const QString& a, const QString& b)
{
    return a + u'.' + b;
}

} // namespace

// Schedules a fresh download for entries that hold an attachment without an MD5. The fetch returns
// entries rather than attachments, so an entry with three such attachments still gets a single
// request.
void QMMigrationFixPhotosWithNilMD5(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    // perform may return before the block has run. The completion is therefore captured by copy,
    // and the context, held by reference, must outlive the queued block. The other migrations
    // below rely on the same arrangement.
    context.perform([&context, completion] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = Expression::subquery(Expression::keyPath(QMEntryRelationships::attachments()),
            QStringLiteral("x"),
            Expression::variable(QStringLiteral("x")).valueForKeyPath(QMAttachmentAttributes::md5()).equalTo(nullptr))
                                .count()
                                .greaterThan(0);
        QMResult<QList<QMEntry*>> entries = QMMigrationFetch<QMEntry>(context, request);
        if (!entries) {
            completion(entries.error());
            return;
        }
        for (QMEntry* entry : *entries) {
            const QString uuid = entry->uuid();
            QMJournal* journal = entry->journal();
            // A request identifies its entry by uuid and sync journal ID. An entry lacking either
            // cannot be requested, so it is passed over and the loop goes on.
            if (uuid.isNull() || !journal || journal->syncJournalID().isNull())
                continue;
            QMEntryDownloadRequest* download = QMEntryDownloadRequest::insertInManagedObjectContext(&context);
            download->setEntryID(uuid);
            download->setJournalID(journal->syncJournalID());
            QMLogInfo("Found entry %@/%@ with attachments that have no md5. Scheduling a re-download",
                journal->syncJournalID(), uuid);
        }
        completion(errorOf(context.save()));
    });
}

// Shrinks thumbnails that exceed the limit in height or width, except where the photo's remote
// moment already records a thumbnail MD5. Only a failed fetch is reported as an error.
void QMMigrationShrinkOversizedThumbnails(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        const QString thumbnail = QMAttachmentRelationships::thumbnail();
        platform::FetchRequest request = QMPhoto::fetchRequest();
        // Both comparisons are strict, so a thumbnail exactly at the limit is not fetched. One
        // side over the limit is enough, and photos without a thumbnail are ruled out first.
        request.predicate = Expression::keyPath(thumbnail).notEqualTo(nullptr)
            && (Expression::keyPath(keyPath(thumbnail, QMPhotoThumbnailAttributes::height()))
                    .greaterThan(maxThumbnailDimension)
                || Expression::keyPath(keyPath(thumbnail, QMPhotoThumbnailAttributes::width()))
                       .greaterThan(maxThumbnailDimension));
        request.sortDescriptors
            = { { keyPath(QMAttachmentRelationships::entry(), QMEntryAttributes::creationDate()), false },
                  { QMAttachmentAttributes::orderInEntry(), true } };
        QMResult<QList<QMPhoto*>> photos = QMMigrationFetch<QMPhoto>(context, request);
        if (!photos) {
            completion(photos.error());
            return;
        }
        for (QMPhoto* photo : *photos) {
            const QString identifier = photo->identifier();
            QMRemoteMoment* moment = nullptr;
            if (!identifier.isNull()) {
                QMEntry* entry = photo->entry();
                // The lookup is narrowed by entry and moment type when the entry's uuid is known;
                // otherwise the identifier alone has to do. A photo without an identifier has no
                // lookup at all, so its moment stays null and it goes on to be resized.
                if (entry && !entry->uuid().isNull())
                    moment = QMRemoteMoment::remoteMomentWithIdentifier(
                        identifier, entry->uuid(), photo->momentType(), context);
                else
                    moment = QMRemoteMoment::remoteMomentWithIdentifier(identifier, context);
            }
            // A moment with a thumbnail MD5 describes the thumbnail as it is now, and resizing
            // would change the bytes that the MD5 was taken from. A photo with no moment, or whose
            // moment has no such MD5, goes on to the resize.
            if (moment && !moment->thumbnailMD5().isNull())
                continue;
            photo->resizeOversizedThumbnailIfNeeded();
        }
        if (context.hasChanges())
            saveIfPossible(context);
        completion(std::nullopt);
    });
}

// Deletes the remote moments that belong to no remote entry. The block issues no save of its own,
// so the deletions are still pending in the context when the completion is called.
void QMMigrationRemoveStaleRemoteMoments(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = Expression::keyPath(QMRemoteMomentRelationships::entry()).equalTo(nullptr);
    context.perform([&context, completion, request] {
        QMResult<QList<QMRemoteMoment*>> moments = QMMigrationFetch<QMRemoteMoment>(context, request);
        if (!moments) {
            QMLogWarn("%@",
                QStringLiteral("MIGRATION - Unable to clear out stale remote moments: ")
                    + moments.error().description());
            completion(moments.error());
            return;
        }
        for (QMRemoteMoment* moment : *moments)
            context.deleteObject(moment);
        completion(std::nullopt);
    });
}

// Recomputes the derived dates of all entries in the store, forcing the update even where an entry
// seems current, then saves once at the end. A failed save is passed to the completion.
void QMMigrationRecalculateDerivedDates(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        QMResult<QList<QMEntry*>> entries = QMMigrationFetch<QMEntry>(context, QMEntry::fetchRequest());
        if (!entries) {
            completion(entries.error());
            return;
        }
        for (QMEntry* entry : *entries) {
            entry->updateDerivedDatePropertiesWithForcedUpdate(true);
            // Only entries whose values really changed have to stay as they are until the save.
            // The others are refreshed without merging, which drops their loaded state; doing that
            // to a changed entry would discard the dates just computed.
            if (!entry->changedValues().isEmpty())
                QMLogInfo("Repairing gregorian section key on entry %@", entry->uuid());
            else
                context.refreshObject(entry, false);
        }
        completion(errorOf(context.save()));
    });
}

// Records the size on disk of attachments flagged as having data. Saves are spread over the run,
// and the first one that fails ends it with that error, leaving the sizes from earlier saves
// stored.
void QMMigrationPopulateFileSize(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMAttachment::fetchRequest();
        request.predicate = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
        request.fetchBatchSize = fileSizeSaveInterval;
        QMResult<QList<QMAttachment*>> attachments = QMMigrationFetch<QMAttachment>(context, request);
        if (!attachments) {
            completion(attachments.error());
            return;
        }
        for (qsizetype i = 0; i < attachments->size(); ++i) {
            QMAttachment* attachment = (*attachments)[i];
            const QUrl url = attachment->dataURL();
            // Only an existing regular file has a size to record. An attachment whose URL is not
            // local, or whose file is missing or is a directory, keeps its present fileSize.
            if (!url.isLocalFile())
                continue;
            const QFileInfo file(url.toLocalFile());
            if (!file.isFile())
                continue;
            attachment->setFileSizeValue(file.size());
            // The test uses the position in the list, not the number of sizes set: index 99 gives
            // 100 and saves, and index 199 gives 200. Positions passed over by the checks above
            // never get here, and what remains unsaved is left for a later save or the one after
            // the loop.
            if ((i + 1) % fileSizeSaveInterval == 0) {
                if (QMStatus saved = context.save(); !saved) {
                    completion(saved.error());
                    return;
                }
                // Refreshing comes after the successful save, when no size is pending that it
                // could discard. It keeps loaded attachments from piling up over a large store.
                context.refreshAllObjects();
            }
        }
        if (context.hasChanges()) {
            if (QMStatus saved = context.save(); !saved) {
                completion(saved.error());
                return;
            }
        }
        completion(std::nullopt);
    });
}

// Requests downloads for remote entries whose moments lack MD5s. It works from the remote records
// rather than from local attachments, and logs an error before passing it to the completion.
void QMMigrationReDownloadEntriesWithMissingMD5s(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMRemoteMoment::fetchRequest();
        // A missing thumbnail MD5 selects a moment in any case, while a missing file MD5 counts
        // only if the moment is not a promise. A promise that has its thumbnail MD5 but no file
        // MD5 is therefore left out.
        request.predicate = Expression::keyPath(QMRemoteMomentAttributes::thumbnailMD5()).equalTo(nullptr)
            || (Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).equalTo(nullptr)
                && Expression::keyPath(QMRemoteMomentAttributes::isPromise()).equalTo(false));
        std::optional<QMError> error;
        QMResult<QList<QMRemoteMoment*>> moments = QMMigrationFetch<QMRemoteMoment>(context, request);
        if (!moments) {
            error = moments.error();
        } else {
            // The loop runs over moments, so two matching moments of one entry insert two requests
            // with the same IDs. Moments that do not lead to both an entry uuid and a journal ID
            // are skipped.
            for (QMRemoteMoment* moment : *moments) {
                QMRemoteEntry* remoteEntry = moment->entry();
                if (!remoteEntry || remoteEntry->uuid().isNull())
                    continue;
                QMRemoteJournal* remoteJournal = remoteEntry->journal();
                if (!remoteJournal || remoteJournal->journalID().isNull())
                    continue;
                QMEntryDownloadRequest* download = QMEntryDownloadRequest::insertInManagedObjectContext(&context);
                download->setEntryID(remoteEntry->uuid());
                download->setJournalID(remoteJournal->journalID());
            }
            error = errorOf(context.save());
        }
        if (error)
            QMLogError("Error building download requests for entries whose images or thumbnails were missing file "
                       "MD5s: %@",
                error->description());
        completion(error);
    });
}

// Links remote entries to their local entries by matching uuids within one journal at a time.
// Errors are collected instead of ending the run, so a journal that fails does not keep the next
// ones from being linked.
void QMMigrationAddEntryToRemoteEntryRelationship(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        QList<QMError> failures;
        for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
            if (journal->isTrashJournalValue())
                continue;
            const QString journalID = journal->syncJournalID();
            if (journalID.isNull()) {
                QMLogError("User has a journal without a syncJournalID");
                continue;
            }
            platform::FetchRequest request = QMEntry::fetchRequest();
            // Taking only entries that have no remote entry yet lets a repeated run pick up what
            // an earlier one left. An entry also matches through its restoration journal, which
            // reaches entries whose present journal is a different one.
            request.predicate = Expression::keyPath(QMEntryRelationships::remoteEntry()).equalTo(nullptr)
                && (Expression::keyPath(keyPath(QMEntryRelationships::journal(), QMJournalAttributes::syncJournalID()))
                        .equalTo(journalID)
                    || Expression::keyPath(
                        keyPath(QMEntryRelationships::restorationJournal(), QMJournalAttributes::syncJournalID()))
                           .equalTo(journalID));
            QMResult<QList<QMEntry*>> entries = QMMigrationFetch<QMEntry>(context, request);
            if (!entries) {
                failures.append(entries.error());
                continue;
            }
            for (qsizetype start = 0; start < entries->size(); start += remoteEntrySliceSize) {
                // Indexing the slice by uuid lets one fetch serve all of its entries, instead of
                // one fetch for each. If two entries share a uuid, the later one replaces the
                // earlier and receives the link.
                QHash<QString, QMEntry*> byUUID;
                for (QMEntry* entry : entries->mid(start, remoteEntrySliceSize)) {
                    const QString uuid = entry->uuid();
                    if (uuid.isNull())
                        QMLogError("Could not migrate entry without uuid");
                    else
                        byUUID.insert(uuid, entry);
                }
                platform::FetchRequest remoteRequest = QMRemoteEntry::fetchRequest();
                // The journal is part of the match as well as the uuid, so a remote entry with the
                // same uuid in another journal is not linked here.
                remoteRequest.predicate = Expression::keyPath(keyPath(QMRemoteEntryRelationships::journal(),
                                                                  QMRemoteJournalAttributes::journalID()))
                                              .equalTo(journalID)
                    && Expression::keyPath(QMRemoteEntryAttributes::uuid()).in(QStringList(byUUID.keys()));
                QMResult<QList<QMRemoteEntry*>> remoteEntries = QMMigrationFetch<QMRemoteEntry>(context, remoteRequest);
                if (!remoteEntries) {
                    failures.append(remoteEntries.error());
                    // This leaves only the slice loop: the remaining slices of this journal are
                    // dropped, and the outer loop continues with the next journal. A failed save
                    // below does the same.
                    break;
                }
                for (QMRemoteEntry* remoteEntry : *remoteEntries) {
                    const QString uuid = remoteEntry->uuid();
                    if (!uuid.isNull())
                        remoteEntry->setEntry(byUUID.value(uuid));
                }
                if (context.hasChanges()) {
                    if (QMStatus saved = context.save(); !saved) {
                        failures.append(saved.error());
                        break;
                    }
                }
            }
        }
        // Failures from all journals are wrapped into one error. Links saved before or between the
        // failures remain in the store.
        completion(
            failures.isEmpty() ? std::nullopt : std::optional<QMError>(QMDataModelMigrationFailedError(failures)));
    });
}

// Moves the change and revision IDs from the separate sync state onto the remote entry itself,
// then deletes the state. It works in slices: 12000 remote entries give two of 5000 and one of
// 2000, each followed by a save if something changed.
void QMMigrationRemoveEntrySyncState(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMRemoteEntry::fetchRequest();
        request.predicate = Expression::keyPath(QMRemoteEntryRelationships::syncState()).notEqualTo(nullptr);
        QMResult<QList<QMRemoteEntry*>> remoteEntries = QMMigrationFetch<QMRemoteEntry>(context, request);
        if (!remoteEntries) {
            completion(remoteEntries.error());
            return;
        }
        QList<QMError> failures;
        for (qsizetype start = 0; start < remoteEntries->size(); start += syncStateSliceSize) {
            for (QMRemoteEntry* remoteEntry : remoteEntries->mid(start, syncStateSliceSize)) {
                QMEntrySyncState* state = remoteEntry->syncState();
                if (!state) {
                    QMLogError("Could not find syncState for a remote entry that should have it.");
                    continue;
                }
                // Both IDs must be copied before the state is unlinked and deleted, since the
                // state is where they are read from.
                remoteEntry->setChangeID(state->changeID());
                remoteEntry->setRevisionID(state->revisionID());
                remoteEntry->setSyncState(nullptr);
                context.deleteObject(state);
            }
            if (context.hasChanges()) {
                if (QMStatus saved = context.save(); !saved) {
                    QMLogError("Failed to save during migration.");
                    // A failed save does not stop the loop. Its changes stay in the context, so
                    // the next slice's save tries them again together with its own, and the
                    // completion still reports the recorded failure.
                    failures.append(saved.error());
                }
            }
        }
        completion(
            failures.isEmpty() ? std::nullopt : std::optional<QMError>(QMDataModelMigrationFailedError(failures)));
    });
}

// Sets the entry type on entries that carry the welcome tag. A failed fetch counts as no entries
// and the completion gets no error. The block does not save, so the new types are still pending
// when it completes.
void QMMigrationWelcomeEntry(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        // An entry can have several tags, and any() makes a single one with this name enough.
        request.predicate = Expression::keyPath(keyPath(QMEntryRelationships::tags(), QMTagAttributes::name()))
                                .any()
                                .equalTo(QStringLiteral("Welcome-Entry"));
        for (QMEntry* entry : QMMigrationFetch<QMEntry>(context, request).valueOr({}))
            entry->setEntryType(QStringLiteral("welcome-entry"));
        completion(std::nullopt);
    });
}

// Deletes the stored journal sync cursor, but only when at least one journal is a placeholder for
// an encrypted one. Without such a journal the cursor stays, and sync can carry on from it.
void QMMigrationClearJournalSyncCursor(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMJournal::fetchRequest();
        request.predicate = Expression::keyPath(QMJournalAttributes::placeholderForEncryptedJournal()).equalTo(true);
        if (safeCountForFetchRequest(context, request) > 0) {
            QMLogInfo("Clearing the journal sync cursor to allow locked journals to be downloaded again if needed");
            if (QMSyncCursor* cursor = syncCursorNamed(journalSyncCursorName, context)) {
                context.deleteObject(cursor);
                saveIfPossible(context);
            }
        }
        completion(std::nullopt);
    });
}

void QMMigrationMakeKeysAccessibleToAccessGroup(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    context.perform([&context, completion] {
        // The key is resaved before the cursor is touched. If that fails, the block ends with the
        // error and the cursor keeps its position.
        if (QMStatus resaved = CryptoKeyManager::resaveVaultKey(); !resaved) {
            QMLogError("Error making keys accessible to access group: %@", resaved.error().localizedDescription());
            completion(resaved.error());
            return;
        }
        // A missing cursor is no error: there is nothing to reset, and the migration still
        // succeeds.
        if (QMSyncCursor* cursor = syncCursorNamed(journalSyncCursorName, context)) {
            QMLogInfo("Clearing the journal sync cursor to download all keys again.");
            context.deleteObject(cursor);
            saveIfPossible(context);
        }
        QMLogInfo("Success making keys accessible to access group.");
        completion(std::nullopt);
    });
}
