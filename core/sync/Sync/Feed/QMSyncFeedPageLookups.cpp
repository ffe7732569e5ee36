// One fetch per kind of the entries, remote entries, tombstones and waiting comments a feed page
// names, entered into each advance's cache, and the visits by date read once.
#include "core/sync/Sync/Feed/QMSyncFeedPageLookups.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

using platform::Expression;
using platform::ManagedObject;
using platform::ManagedObjectContext;

namespace {

// SQLite's preparing of a statement grows with the square of its
// parameters: a long page is asked in parts.
constexpr qsizetype uuidsPerFetch = 500;

// Answers the look-ups of a whole feed page from shared tables. The first advance to call
// enterAnswers triggers fetch, which fills the tables for the identifiers still unanswered; later
// advances take theirs from them as long as onlyOwnOperationsRanBetween finds no foreign operation
// since. An answer passes through liveObjects before it enters the advance's cache, and a false
// result leaves the advance to look for itself. Tables, advance numbers and visits belong to the
// sync queue; the list of own operations alone is locked.
template <typename T>
void addFound(
    QHash<QString, QList<std::pair<ManagedObject*, platform::ManagedObjectID>>>& table, const QList<T*>& objects)
{
    for (T* object : objects)
        table[object->uuid()].append({ object, object->objectID() });
}

void addComments(QHash<QString, QList<std::pair<ManagedObject*, platform::ManagedObjectID>>>& table,
    const QList<QMEntryComment*>& comments)
{
    for (QMEntryComment* comment : comments)
        table[comment->entryID()].append({ comment, comment->objectID() });
}

} // namespace

// The set folds repeated UUIDs, so an entry named by two revisions is fetched and answered once.
QMSyncFeedPageLookups::QMSyncFeedPageLookups(QString journalID, const QStringList& entryUUIDs)
    : m_journalID(std::move(journalID))
    , m_unanswered(entryUUIDs.begin(), entryUUIDs.end())
{
}

void QMSyncFeedPageLookups::addOwnOperation(std::shared_ptr<platform::Operation> operation)
{
    std::lock_guard lock(m_operationsMutex);
    m_ownOperations.push_back(std::move(operation));
}

// Compares how many start numbers lie strictly between the two with how many of them are the
// page's own. From 10 to 14 there are three, 11 to 13: advances at 11 and 13 and a save at 12 make
// three, so the answers hold. Had something else run at 12, the count would be two and the tables
// would be fetched anew.
bool QMSyncFeedPageLookups::onlyOwnOperationsRanBetween(quint64 from, quint64 to) const
{
    if (to <= from)
        return false;
    const auto between = [from, to](quint64 number) { return number > from && number < to; };
    qint64 own = std::count_if(m_advanceNumbers.begin(), m_advanceNumbers.end(), between);
    {
        std::lock_guard lock(m_operationsMutex);
        // An operation not started yet has a number outside the range and adds nothing.
        for (const std::shared_ptr<platform::Operation>& operation : m_ownOperations)
            own += between(operation->queueStartNumber()) ? 1 : 0;
    }
    return own == qint64(to - from - 1);
}

// Rebuilds all tables for the identifiers not yet answered, the calling advance's own among them,
// since it is removed from the set only afterwards.
void QMSyncFeedPageLookups::fetch(ManagedObjectContext& context, quint64 number)
{
    // Emptied first because addFound appends: objects kept from an earlier fetch would show up as
    // duplicates.
    m_entries.clear();
    m_remoteEntries.clear();
    m_tombstones.clear();
    m_comments.clear();
    // Visits may have changed as well; they are read again when next asked for.
    m_visits.reset();
    m_systemTimeZone = QTimeZone::systemTimeZone();
    m_fetchedAt = number;
    ++m_fetchCount;
    const QStringList uuids(m_unanswered.begin(), m_unanswered.end());
    const QString remoteJournalPath
        = QMRemoteEntryRelationships::journal() + u'.' + QMRemoteJournalAttributes::journalID();
    const QString tombstoneJournalPath
        = QMEntryTombstoneRelationships::journal() + u'.' + QMJournalAttributes::syncJournalID();
    // 1,200 identifiers take three rounds of 500, 500 and 200, each with four fetches.
    for (qsizetype start = 0; start < uuids.size(); start += uuidsPerFetch) {
        const QStringList part = uuids.mid(start, uuidsPerFetch);
        platform::FetchRequest entries = QMEntry::fetchRequest();
        entries.predicate = QMEntryQueries::predicateForUUIDs(part, m_journalID);
        platform::FetchRequest remoteEntries = QMRemoteEntry::fetchRequest();
        remoteEntries.predicate = Expression::keyPath(remoteJournalPath).equalTo(m_journalID)
            && Expression::keyPath(QMRemoteEntryAttributes::uuid()).in(part);
        platform::FetchRequest tombstones = QMEntryTombstone::fetchRequest();
        tombstones.predicate = Expression::keyPath(tombstoneJournalPath).equalTo(m_journalID)
            && Expression::keyPath(QMEntryTombstoneAttributes::uuid()).in(part);
        const QMResult<QList<QMEntry*>> foundEntries = QMFetchRecords<QMEntry>(context, entries);
        const QMResult<QList<QMRemoteEntry*>> foundRemoteEntries
            = QMFetchRecords<QMRemoteEntry>(context, remoteEntries);
        const QMResult<QList<QMEntryTombstone*>> foundTombstones
            = QMFetchRecords<QMEntryTombstone>(context, tombstones);
        // The comments a new entry takes up (see the advance's createEntry).
        platform::FetchRequest comments = QMEntryComment::fetchRequest();
        comments.predicate = Expression::keyPath(QMEntryCommentAttributes::entryID()).in(part)
            && Expression::keyPath(QMEntryCommentAttributes::deletionDate()).equalTo(nullptr)
            && Expression::keyPath(QMEntryCommentAttributes::journalID()).equalTo(m_journalID);
        const QMResult<QList<QMEntryComment*>> foundComments = QMFetchRecords<QMEntryComment>(context, comments);
        // One failed fetch spoils the whole round: an empty table would read as "no such entry",
        // and the advance might then make a second one.
        if (!foundEntries || !foundRemoteEntries || !foundTombstones || !foundComments) {
            // Each advance then looks for itself.
            QMLogError("Fetch request error - %@",
                (!foundEntries                ? foundEntries.error()
                        : !foundRemoteEntries ? foundRemoteEntries.error()
                        : !foundTombstones    ? foundTombstones.error()
                                              : foundComments.error())
                    .description());
            m_fetchedAt = 0;
            // With no identifier left unanswered, the page's later advances return before reaching
            // a fetch, so a failing store is not asked again for each of them. Tables filled by
            // earlier parts are no longer read.
            m_unanswered.clear();
            return;
        }
        addFound(m_entries, *foundEntries);
        addFound(m_remoteEntries, *foundRemoteEntries);
        addFound(m_tombstones, *foundTombstones);
        addComments(m_comments, *foundComments);
    }
}

const QMVisitDateLookup& QMSyncFeedPageLookups::visitsByDate(ManagedObjectContext& context)
{
    if (!m_visits)
        m_visits.emplace(context);
    return *m_visits;
}

// False as soon as one object fails, leaving `live` partly filled; callers use it only on true. An
// empty list of candidates passes and gives an empty result.
bool QMSyncFeedPageLookups::liveObjects(
    ManagedObjectContext& context, const Candidates& found, QList<ManagedObject*>& live)
{
    live.clear();
    for (const auto& [object, objectID] : found) {
        // The order matters: the pointer is first compared with what the context holds under the
        // ID, and followed only if they match, since the object may have been freed.
        if (context.objectRegisteredForID(objectID) != object || object->isDeleted())
            return false;
        live.append(object);
    }
    return true;
}

bool QMSyncFeedPageLookups::enterAnswers(QMCachedSyncEntitiesProvider& cache, const platform::Operation& advance)
{
    const quint64 number = advance.queueStartNumber();
    if (number == 0)
        return false; // not run by a queue: nothing tells what ran before it
    // Recorded before any early return below. An advance that looks for itself is still the page's
    // own, and left out it would seem a foreign operation and force a new fetch.
    m_advanceNumbers.push_back(number);
    const QString& uuid = cache.entryID().UUID;
    if (cache.entryID().journalID != m_journalID || !m_unanswered.contains(uuid))
        return false;
    ManagedObjectContext& context = cache.context();
    // The first advance always fetches. Later ones do so only when something foreign ran between
    // the fetch and them.
    if (m_fetchedAt == 0 || !onlyOwnOperationsRanBetween(m_fetchedAt, number))
        fetch(context, number);
    // Removal marks the identifier as answered even if the checks below fail, so a later revision
    // of the same entry never gets these older finds.
    if (!m_unanswered.remove(uuid))
        return false; // the fetch failed

    QList<ManagedObject*> entries;
    QList<ManagedObject*> remoteEntries;
    QList<ManagedObject*> tombstones;
    // All three are checked before the cache is touched, so a stale object cannot leave it half
    // filled. An identifier missing from a table gives an empty list, entered below as nothing
    // found.
    if (!liveObjects(context, m_entries.value(uuid), entries)
        || !liveObjects(context, m_remoteEntries.value(uuid), remoteEntries)
        || !liveObjects(context, m_tombstones.value(uuid), tombstones))
        return false;
    // As the single look-up does: the first entry found; the first remote
    // entry, its duplicates deleted.
    cache.setEntry(entries.isEmpty() ? nullptr : static_cast<QMEntry*>(entries.first()));
    if (remoteEntries.size() > 1) {
        QMLogError("Found duplicate RemoteEntry objects for %@/%@. Deleting all but one.", m_journalID, uuid);
        // Starts at 1 to keep the first: of three found, the second and third are deleted.
        for (qsizetype i = 1; i < remoteEntries.size(); ++i)
            context.deleteObject(remoteEntries.at(i));
    }
    cache.setRemoteEntry(remoteEntries.isEmpty() ? nullptr : static_cast<QMRemoteEntry*>(remoteEntries.first()));
    // The single look-up stops at the first tombstone.
    QList<QMEntryTombstone*> firstTombstone;
    if (!tombstones.isEmpty())
        firstTombstone.append(static_cast<QMEntryTombstone*>(tombstones.first()));
    cache.tombstonesProvider().setCache(
        QMCachedSyncEntitiesProvider::TombstonesProvider::LookupCache::found(firstTombstone));
    QList<ManagedObject*> comments;
    // A stale comment does not undo the answer: the entries above stay entered, and the waiting
    // comments alone are left unset.
    if (liveObjects(context, m_comments.value(uuid), comments)) {
        QList<QMEntryComment*> waiting;
        for (ManagedObject* comment : std::as_const(comments))
            waiting.append(static_cast<QMEntryComment*>(comment));
        cache.setWaitingComments(waiting);
    }
    return true;
}
