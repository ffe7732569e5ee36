// The revision advance: bringing the remote entry, its moments and then the local entry to a server
// revision.
#include "core/sync/Sync/Operations/QMSyncAdvanceOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Operations/QMSyncMovedEntry.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <algorithm>
#include <optional>

namespace {

using platform::Expression;
using LocalAdvanceResult = QMSyncAdvanceOperation::LocalAdvanceResult;
using RemoteAdvanceResult = QMSyncAdvanceOperation::RemoteAdvanceResult;
using DirtyKind = QMSyncDirtyCheckResult::Kind;

// Edits this close together count as the same edit.
constexpr qint64 sameEditToleranceMs = 100;

// Used for log lines: a missing revision number shows as -1.
QString numberOrMinusOne(const std::optional<qint64>& number)
{
    return QString::number(number.value_or(-1));
}

// An absent text becomes a null QString, so a field the revision lacks overwrites the stored value
// instead of leaving the old one.
QString optionalRevisionText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString dateText(const QDateTime& date)
{
    return date.toString(Qt::ISODateWithMs);
}

} // namespace

// An empty return lets the advance go on, a value ends it. A missing or permanently deleted entry
// goes on too, because advanceLocal() may still create it and compares the tombstones' dates
// itself.
std::optional<LocalAdvanceResult> QMSyncAdvanceOutcomeForDirtyCheck(const QMSyncDirtyCheckResult& result)
{
    switch (result.kind()) {
    case DirtyKind::dirty:
        return LocalAdvanceResult::dirty;
    case DirtyKind::didNotComplete:
        return LocalAdvanceResult::didNotComplete;
    case DirtyKind::remoteJournalNotFound:
        return LocalAdvanceResult::remoteJournalNotFound;
    case DirtyKind::localJournalNotFound:
        return LocalAdvanceResult::localJournalNotFound;
    case DirtyKind::ignore:
        return LocalAdvanceResult::ignore;
    case DirtyKind::notDirty:
    case DirtyKind::entryMissing:
    case DirtyKind::journalKeyMismatch:
    case DirtyKind::permanentlyDeleted:
        return std::nullopt;
    }
    return std::nullopt;
}

// Only the journals provider can be shared between advances. The entry and remote entry providers
// are passed as null, so this advance's cache makes its own.
QMSyncAdvanceOperation::QMSyncAdvanceOperation(platform::ManagedObjectContext& context, QMWebRevision revision,
    const QString& journalID, const QString& entryID, Source source,
    std::shared_ptr<QMCachedJournalsProvider> journalsProvider,
    std::shared_ptr<QMSyncDirtyCheckOperation> dirtyCheckOperation, bool forceDropLocalState)
    : QMSyncOperation(context)
    , m_entryID(journalID, entryID)
    , m_revision(std::move(revision))
    , m_source(std::move(source))
    , m_lookupCache(std::make_shared<QMCachedSyncEntitiesProvider>(
          m_entryID, context, nullptr, nullptr, std::move(journalsProvider)))
    , m_forceDropLocalState(forceDropLocalState)
    , m_dirtyCheckOperation(std::move(dirtyCheckOperation))
{
}

// Runs both steps on the context's queue while the calling thread waits. The remote entry comes
// first because the local step compares against it and writes the taken revision to it. An
// operation cancelled before this point leaves m_result untouched.
void QMSyncAdvanceOperation::main()
{
    if (isCancelled())
        return;
    context().performAndWait([this] {
        // The page's answers hold while this advance runs, and so do the
        // visits it read (an advance changes no visit); a new entry takes
        // the zone the page read.
        std::optional<QMVisitDateLookupScope> pageVisits;
        // Declared outside the `if` so that both scopes last until the end of the block and cover
        // both advances; without page answers they stay empty.
        std::optional<QMEntry::InsertionBatch> pageInsertions;
        if (m_pageLookups && m_pageLookups->enterAnswers(*m_lookupCache, *this)) {
            pageVisits.emplace(m_pageLookups->visitsByDate(context()), context());
            pageInsertions.emplace(m_pageLookups->systemTimeZone());
        }
        Result result;
        QMRemoteEntry* remoteEntry = findOrCreateRemoteEntry();
        // A missing remote entry does not stop the local step, which accepts null: a purged
        // revision, for one, still has a local entry and tombstones to delete.
        result.remote = remoteEntry ? advanceRemote(*remoteEntry) : RemoteAdvanceResult::remoteEntryNotFound;
        result.local = advanceLocal(m_lookupCache->entry(), remoteEntry);
        m_result = result;
    });
}

// Returns the known remote entry whatever the revision holds. A new one needs a remote journal and
// a revision that is not purged and has content, except that a delete is recorded even without
// content.
QMRemoteEntry* QMSyncAdvanceOperation::findOrCreateRemoteEntry()
{
    if (QMRemoteEntry* existing = m_lookupCache->remoteEntry())
        return existing;
    QMRemoteJournal* remoteJournal = m_lookupCache->remoteJournal();
    if (!remoteJournal || m_revision.isPurged())
        return nullptr;
    if (!m_revision.isDelete() && !m_revision.entry) {
        QMSyncEngineLogInfo("Skipping remote advance of entry %@ because the revision.entry is nil", m_entryID.UUID);
        return nullptr;
    }
    QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context());
    remoteEntry->setJournal(remoteJournal);
    remoteEntry->setUuid(m_entryID.UUID);
    remoteEntry->setEntry(m_lookupCache->entry());
    // The look-up above made the cache remember "not found". Without this, the dirty check, which
    // can share the cache, would still be told that there is no remote entry.
    m_lookupCache->setRemoteEntry(remoteEntry);
    return remoteEntry;
}

QMSyncAdvanceOperation::RemoteAdvanceResult QMSyncAdvanceOperation::advanceRemote(QMRemoteEntry& remoteEntry)
{
    if (isCancelled())
        return RemoteAdvanceResult::didNotComplete;
    const std::optional<qint64> head = remoteEntry.headRevisionID();
    // Only a feed revision is skipped as old. With head 12, feed revisions 9 and 12 stop here and
    // 13 goes on. An upload's reply goes on even with an equal number, since its change identifier
    // must still be stored.
    if (m_source.kind == Source::Kind::feed && head && m_revision.revisionID && *head >= *m_revision.revisionID) {
        QMSyncEngineLogVerbose("Skipping remote advance of entry %@ to revision %@ because we already have revision "
                               "%@ locally",
            m_entryID.UUID, QString::number(*m_revision.revisionID), QString::number(*head));
        return RemoteAdvanceResult::updateNotNeeded;
    }
    remoteEntry.setIsDeletedEntryValue(m_revision.isDelete());
    remoteEntry.setHeadRevisionID(m_revision.revisionID);
    // Counted from the content's moments, while the moment records below come from momentInfos; a
    // revision without content gives 0.
    remoteEntry.setMomentCountValue(
        m_revision.entry && m_revision.entry->moments ? m_revision.entry->moments->size() : 0);
    // Two numbers are kept: the head is the revision last reported, revisionID the one taken over
    // locally. An upload's reply sets both at once, even if the local step then ends as dirty. For
    // other sources revisionID waits for advanceLocal().
    if (m_source.kind == Source::Kind::upload) {
        remoteEntry.setChangeID(m_source.casChangeID);
        remoteEntry.setRevisionID(m_revision.revisionID);
    }
    updateRemoteMoments(remoteEntry);
    // The unread marker and the comments switch are written to the local entry here, so they are
    // taken over even when the local step leaves a dirty entry's content alone.
    QMEntry* entry = remoteEntry.entry();
    if (entry)
        entry->setUnreadMarkerID(optionalRevisionText(m_revision.unreadMarkerID));
    remoteEntry.setCreatorUserID(optionalRevisionText(m_revision.creatorUserID));
    remoteEntry.setOwnerUserID(optionalRevisionText(m_revision.ownerUserID));
    remoteEntry.setEditorUserID(optionalRevisionText(m_revision.editorUserID));
    if (entry)
        entry->setCommentsDisabledValue(m_revision.commentsDisabled.value_or(false));
    return RemoteAdvanceResult::updated;
}

// Rebuilds the moment list from the revision, reusing records by moment identifier so that what
// they already store survives. Moments the revision does not name drop out of the list, and a
// revision without moment infos empties it.
void QMSyncAdvanceOperation::updateRemoteMoments(QMRemoteEntry& remoteEntry)
{
    QList<QMRemoteMoment*> moments;
    for (const QMWebMomentInfo& info : m_revision.momentInfos.value_or(QList<QMWebMomentInfo>())) {
        const QString momentID = optionalRevisionText(info.momentID);
        // The entry's moments stay as they were until the list is set below.
        QMRemoteMoment* moment = remoteEntry.momentWithID(momentID);
        if (!moment) {
            moment = QMRemoteMoment::insertInManagedObjectContext(&context());
            moment->setMomentID(momentID);
        }
        // The upload date is cleared only when the revision gives a checksum; otherwise an earlier
        // date stays.
        if (info.md5)
            moment->setLastUploadDate(QDateTime());
        moment->setMomentType(optionalRevisionText(info.momentType));
        moment->setFileMD5(optionalRevisionText(info.md5));
        moment->setThumbnailMD5(info.thumbnailInfo ? optionalRevisionText(info.thumbnailInfo->md5) : QString());
        // A missing flag counts as a promise, not as a delivered file.
        moment->setIsPromiseValue(info.isPromise.value_or(true));
        if (!moments.contains(moment))
            moments.append(moment);
    }
    remoteEntry.setMoments(moments);
}

// The checks run from strongest to weakest, and each may end the advance: purge, move to another
// place, dirty check, edit dates. Content is touched only after all of them have let the revision
// through.
QMSyncAdvanceOperation::LocalAdvanceResult QMSyncAdvanceOperation::advanceLocal(
    QMEntry* entry, QMRemoteEntry* remoteEntry)
{
    if (isCancelled())
        return LocalAdvanceResult::didNotComplete;
    // Comes before the dirty check, so unsent local edits do not keep a purged entry.
    if (m_revision.isPurged())
        return deletePurged(entry, remoteEntry);
    if (!entry) {
        if (const std::optional<LocalAdvanceResult> verdict = followMove(remoteEntry))
            return *verdict;
    }
    // Forcing skips the dirty check and the date comparison alike, so unsent local edits no longer
    // stop the revision.
    if (!m_forceDropLocalState) {
        if (const std::optional<LocalAdvanceResult> verdict = dirtyCheckVerdict()) {
            // Only `dirty` can be overruled, and only for an entry whose sole change is the sync's
            // own adjustment. The date comparison below still applies to it.
            if (*verdict != LocalAdvanceResult::dirty || !onlyAdjustedHere(entry))
                return *verdict;
        }
        if (localEditIsNewer(entry)) {
            // The newer local content must reach the server: an entry the
            // server already took as it is would never go up again, and
            // the devices would keep different texts for good.
            if (remoteEntry && remoteEntry->changeID() == entry->changeID())
                entry->updateChangeID();
            return LocalAdvanceResult::dirty;
        }
    }

    // An upload with a clean revision leaves the local content alone and only brings the records
    // up to date. An upload without one has the reply's content applied like any other revision.
    const bool cleanUpload = m_source.kind == Source::Kind::upload && m_source.cleanRevisionID.has_value();
    const bool applyContent = m_revision.entry && !cleanUpload;
    // Read only now because followMove() may have deleted the tombstones and emptied the cached
    // list.
    const QList<QMEntryTombstone*> tombstones = m_lookupCache->tombstones();
    QMWebEntryUpdateResult update = QMWebEntryUpdateResult::success;
    if (applyContent) {
        if (!entry) {
            if (laterTombstoneBlocksCreation(tombstones)) {
                // The revision is recorded as taken although no entry is made, so the remote entry
                // does not stay behind at an older one.
                if (remoteEntry)
                    remoteEntry->setRevisionID(m_revision.revisionID);
                return LocalAdvanceResult::didNotComplete;
            }
            entry = createEntry(remoteEntry);
        }
        // Must run before applyContent(), which may move the entry into or out of the Trash: the
        // request is filed under the journal the entry has at this point.
        recordUnknownFeatureFlags(*entry);
        update = this->applyContent(*entry);
    }
    // Content left alone: the local entry stays as it is. (Marking it for
    // conflict detection at save needs store support this platform lacks.)

    if (remoteEntry) {
        // Equal change identifiers on both sides mean the server has this content. The copy must
        // be made before updateChangeID() below; made afterwards, the new identifier would match
        // as well and the adjusted content would never go up.
        remoteEntry->setRevisionID(m_revision.revisionID);
        remoteEntry->setChangeID(entry ? entry->changeID() : QString());
    }
    // Adjusted content goes up again under a new change identifier.
    if (entry && update == QMWebEntryUpdateResult::additionalChangesMade) {
        entry->updateChangeID();
        if (m_adjustedEntries)
            m_adjustedEntries->noteAdjustment(m_entryID, entry->changeID());
    } else if (m_adjustedEntries && applyContent) {
        // Content applied without an adjustment makes an earlier note obsolete. When the content
        // was left alone, the note stays.
        m_adjustedEntries->forget(m_entryID);
    }
    for (QMEntryTombstone* tombstone : tombstones)
        context().deleteObject(tombstone);
    return LocalAdvanceResult::updated;
}

// Either object may be null; tombstones are deleted in any case. The cache still points to the
// deleted objects afterwards, so nothing in this advance may look them up again.
QMSyncAdvanceOperation::LocalAdvanceResult QMSyncAdvanceOperation::deletePurged(
    QMEntry* entry, QMRemoteEntry* remoteEntry)
{
    if (entry) {
        QMSyncEngineLogInfo("Deleting purged entry %@/%@ via sync.", m_entryID.journalID, m_entryID.UUID);
        context().deleteObject(entry);
    }
    if (remoteEntry) {
        QMSyncEngineLogDebug("Deleting purged remote entry %@/%@ via sync.", m_entryID.journalID, m_entryID.UUID);
        context().deleteObject(remoteEntry);
    }
    for (QMEntryTombstone* tombstone : m_lookupCache->tombstones()) {
        QMSyncEngineLogDebug("Deleting tombstone: %@", QStringLiteral("<QMEntryTombstone %1>").arg(tombstone->uuid()));
        context().deleteObject(tombstone);
    }
    return LocalAdvanceResult::deleted;
}

// Handles a revision for an entry that has since moved elsewhere on this device. A value means the
// revision was dealt with at the new place; an empty return lets advanceLocal() go on, possibly
// creating the entry at the old place again.
std::optional<QMSyncAdvanceOperation::LocalAdvanceResult> QMSyncAdvanceOperation::followMove(QMRemoteEntry* remoteEntry)
{
    if (m_source.kind == Source::Kind::upload || m_revision.isDelete() || !m_revision.entry || !m_revision.revisionID)
        return std::nullopt;
    // Only what the move did not take with it.
    const std::optional<qint64> taken = remoteEntry ? remoteEntry->revisionID() : std::nullopt;
    // With revision 7 taken, revision 7 or older brings nothing new and 8 goes on. With none
    // taken, every numbered revision goes on.
    if (taken && *m_revision.revisionID <= *taken)
        return std::nullopt;
    // The advance's own look-up of the tombstones (the feed page's answer,
    // when it has one) is the one the move left.
    QMEntry* moved = QMSyncMovedEntry(m_lookupCache->tombstones(), context());
    if (!moved)
        return std::nullopt;

    // A revision with moments is not carried to the moved entry. The tombstones must go first, or
    // laterTombstoneBlocksCreation() could refuse to create the entry at its old place.
    if (m_revision.entry->moments && !m_revision.entry->moments->isEmpty()) {
        QMSyncEngineLogInfo("Entry %@ changed on the server after it moved to %@ here; it comes back beside it",
            m_entryID.description(), moved->uuid());
        for (QMEntryTombstone* tombstone : m_lookupCache->tombstones())
            context().deleteObject(tombstone);
        // Replaces the cached list, which would otherwise hand the deleted tombstones to
        // advanceLocal().
        m_lookupCache->tombstonesProvider().setCache(
            QMCachedSyncEntitiesProvider::TombstonesProvider::LookupCache::found({}));
        return std::nullopt;
    }
    // Recorded even if the moved entry turns out newer just below, so the same revision is not
    // carried over a second time.
    if (remoteEntry)
        remoteEntry->setRevisionID(m_revision.revisionID);
    if (localEditIsNewer(moved))
        return LocalAdvanceResult::dirty;

    // The identifiers are changed in copies. The payload needs its own copy because the revision
    // holds it through a pointer, and m_revision must go on naming the old entry.
    QMWebRevision carried = m_revision;
    carried.entryID = moved->uuid();
    auto payload = std::make_shared<QMWebEntry>(*m_revision.entry);
    payload->id = moved->uuid();
    carried.entry = std::move(payload);
    carried.updateEntry(*moved);
    // Sync contexts give no change identifier of their own: the taken-over
    // content must still go up where the entry is now.
    moved->updateChangeID();
    // Without a sync journal identifier no entry identifier can be formed for the new place, and
    // m_movedEntryID stays as it was.
    QMJournal* journal = moved->journal();
    if (journal && !journal->syncJournalID().isEmpty())
        m_movedEntryID = QMSyncEntryIdentifier(journal->syncJournalID(), moved->uuid());
    QMSyncEngineLogInfo("Entry %@ moved to %@ here; revision %@ goes with it", m_entryID.description(), moved->uuid(),
        numberOrMinusOne(m_revision.revisionID));
    return LocalAdvanceResult::updated;
}

// Runs the dirty check inside this advance, either the one passed in or a new one that shares the
// look-up cache. An empty return means that the check does not stop the advance.
std::optional<QMSyncAdvanceOperation::LocalAdvanceResult> QMSyncAdvanceOperation::dirtyCheckVerdict()
{
    std::shared_ptr<QMSyncDirtyCheckOperation> check = m_dirtyCheckOperation;
    if (!check) {
        // For an upload the check gets the change identifier that was sent; for other sources it
        // gets none.
        const std::optional<QString> changeID
            = m_source.kind == Source::Kind::upload ? std::optional<QString>(m_source.casChangeID) : std::nullopt;
        check = std::make_shared<QMSyncDirtyCheckOperation>(
            context(), m_entryID.journalID, m_entryID.UUID, changeID, m_lookupCache);
    }
    // Set on a passed-in check too: the advance deals with a dirty entry itself. The result is
    // read right after start(), so the check must finish within that call.
    check->setCreateRequestForDirty(false);
    check->start();
    return QMSyncAdvanceOutcomeForDirtyCheck(check->result());
}

// Compares the local modification date with the revision's edit date. For a revision edited at
// 12:00:00.000, a local date of 12:00:00.100 still counts as the same edit and 12:00:00.101 is
// newer. If the entry or either date is missing, the local side never wins.
bool QMSyncAdvanceOperation::localEditIsNewer(QMEntry* entry) const
{
    if (!entry || !m_revision.editDate)
        return false;
    const QDateTime modified = entry->modifiedDate();
    if (!modified.isValid() || m_revision.editDate->msecsTo(modified) <= sameEditToleranceMs)
        return false;
    QMRemoteEntry* remote = entry->remoteEntry();
    QMSyncEngineLogInfo("Local revision of %@ (revision %@, mod date %@) is newer than remote revision %@ (mod date "
                        "%@). Ignoring advance.",
        m_entryID.UUID, numberOrMinusOne(remote ? remote->headRevisionID() : std::nullopt), dateText(modified),
        numberOrMinusOne(m_revision.revisionID), dateText(*m_revision.editDate));
    return true;
}

bool QMSyncAdvanceOperation::onlyAdjustedHere(QMEntry* entry) const
{
    // An upload reply may answer an older upload, and a revision without
    // content would leave the adjusted content unsent: both stay dirty.
    if (!entry || !m_adjustedEntries || m_source.kind == Source::Kind::upload || !m_revision.entry)
        return false;
    if (!m_adjustedEntries->isOnlyAdjusted(m_entryID, entry->changeID()))
        return false;
    QMSyncEngineLogInfo("Entry %@ changed here only by the adjustment of an earlier revision; revision %@ replaces it",
        m_entryID.description(), numberOrMinusOne(m_revision.revisionID));
    return true;
}

bool QMSyncAdvanceOperation::laterTombstoneBlocksCreation(const QList<QMEntryTombstone*>& tombstones) const
{
    // The empty test also guards the dereference of max_element below. A revision without an edit
    // date cannot be compared and does not block.
    if (tombstones.isEmpty() || !m_revision.editDate)
        return false;
    // A missing date counts as the distant past.
    QMEntryTombstone* latest
        = *std::max_element(tombstones.begin(), tombstones.end(), [](QMEntryTombstone* a, QMEntryTombstone* b) {
              // Orders a missing date before every valid one and treats two missing dates as
              // equal. Of none, 10:00 and 09:00, the one at 10:00 is the latest.
              const QDateTime da = a->deletedDate();
              const QDateTime db = b->deletedDate();
              return !da.isValid() ? db.isValid() : (db.isValid() && da < db);
          });
    const QDateTime deleted = latest->deletedDate();
    // Only a strictly later deletion blocks: deleted at 10:00, a revision edited at 10:00 still
    // creates the entry, one edited at 09:59 does not.
    if (!deleted.isValid() || deleted <= *m_revision.editDate)
        return false;
    QMSyncEngineLogWarn("Tried to create an entry but a later tombstone exists! %@", m_entryID.description());
    QMSyncEngineLogWarn("This can happen when there are rapid deletes + creates of entries on the client");
    QMSyncEngineLogWarn("Resolving by setting a new head revision");
    return true;
}

QMEntry* QMSyncAdvanceOperation::createEntry(QMRemoteEntry* remoteEntry)
{
    QMSyncEngineLogInfo("Creating new entry %@/%@ via sync.", m_entryID.journalID, m_entryID.UUID);
    QMJournal* journal = m_lookupCache->journal();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setUuid(m_entryID.UUID);
    // A deleted entry is created directly in the Trash with its own journal kept for restoring, so
    // applyContent() finds it there and has nothing to move.
    if (m_revision.isDelete()) {
        entry->setJournal(m_lookupCache->trashJournal());
        entry->setRestorationJournal(journal);
    } else {
        entry->setJournal(journal);
    }
    entry->setRemoteEntry(remoteEntry);

    // Comments can be stored before their entry exists; they are attached now that it does.
    for (QMEntryComment* comment : waitingComments())
        entry->addCommentsObject(comment);

    // Replaces the "not found" that the cache remembered from the earlier look-up.
    m_lookupCache->setEntry(entry);
    return entry;
}

QList<QMEntryComment*> QMSyncAdvanceOperation::waitingComments()
{
    // An empty list is an answer as well and saves the fetch; only an unset optional leads to one.
    // A failed fetch counts as no comments.
    if (const std::optional<QList<QMEntryComment*>>& found = m_lookupCache->waitingComments())
        return *found;
    platform::FetchRequest request = QMEntryComment::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryCommentAttributes::deletionDate()).equalTo(nullptr)
        && Expression::keyPath(QMEntryCommentAttributes::entryID()).equalTo(m_entryID.UUID)
        && Expression::keyPath(QMEntryCommentAttributes::journalID()).equalTo(m_entryID.journalID);
    return QMFetchRecords<QMEntryComment>(context(), request).valueOr({});
}

// Keeps a stored download request for an entry whose revision carries feature flags unknown here.
// Missing or unreadable flags, flags that are all known, or a journal without a sync identifier
// leave nothing stored.
void QMSyncAdvanceOperation::recordUnknownFeatureFlags(QMEntry& entry)
{
    if (!m_revision.featureFlags)
        return;
    const std::optional<QMEntryFeatureFlags> flags = QMEntryFeatureFlags::fromString(*m_revision.featureFlags);
    if (!flags || !flags->hasUnknownFlags())
        return;
    QMJournal* journal = entry.journal();
    const QString uuid = entry.uuid();
    if (uuid.isNull() || !journal || journal->syncJournalID().isNull())
        return;
    const QString journalID = journal->syncJournalID();
    platform::FetchRequest request = QMEntryDownloadRequest::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryDownloadRequestAttributes::entryID()).equalTo(uuid)
        && Expression::keyPath(QMEntryDownloadRequestAttributes::journalID()).equalTo(journalID);
    request.fetchLimit = 1;
    const QList<QMEntryDownloadRequest*> found = QMFetchRecords<QMEntryDownloadRequest>(context(), request).valueOr({});
    // An existing request is reused, so a repeated advance refreshes its flags instead of adding a
    // second one. A failed fetch counts as none found and inserts.
    QMEntryDownloadRequest* downloadRequest
        = found.isEmpty() ? QMEntryDownloadRequest::insertInManagedObjectContext(&context()) : found.first();
    downloadRequest->setEntryID(uuid);
    downloadRequest->setJournalID(journalID);
    downloadRequest->setFeatureFlagsString(*m_revision.featureFlags);
}

QMWebEntryUpdateResult QMSyncAdvanceOperation::applyContent(QMEntry& entry)
{
    if (QMJournal* journal = entry.journal()) {
        // The entry is moved only when its place and the revision disagree: deleted but outside
        // the Trash, or not deleted but inside it. An entry without a journal is not moved.
        const bool inTrash = journal->isTrashJournalValue();
        if (m_revision.isDelete() && !inTrash)
            entry.moveToTrash();
        else if (!m_revision.isDelete() && inTrash)
            entry.restoreFromTrash();
    }
    QMWebEntryUpdateResult result = m_revision.updateEntry(entry);
    QMSyncEngineLogInfo("Entry %@/%@ updated to revision %@ with markdown length: %@, rich text length: %@",
        m_entryID.journalID, m_entryID.UUID, numberOrMinusOne(m_revision.revisionID),
        QString::number(entry.markdownText().size()), QString::number(entry.richTextJSON().size()));
    // The update links the media the revision's text does not show into the
    // text here; that text must reach the server too, or this device and the
    // others keep different texts of the entry for good.
    if (m_revision.entry && entry.markdownText() != m_revision.entry->body.value.value_or(QString())) {
        QMSyncEngineLogInfo("Entry %@ got links to its media that revision %@ lacks; it goes up again",
            m_entryID.description(), numberOrMinusOne(m_revision.revisionID));
        // Overrides even a plain success from updateEntry(), which makes advanceLocal() give the
        // entry a new change identifier. A missing body does not trigger this for an empty text,
        // since Qt compares null and empty strings as equal.
        result = QMWebEntryUpdateResult::additionalChangesMade;
    }
    return result;
}
