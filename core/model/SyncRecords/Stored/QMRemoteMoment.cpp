// The stored "RemoteMoment": its entry, the upload grace period, lookups by identifier, and the
// promised moments.
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QHash>

#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

using platform::Expression;
using platform::Predicate;

namespace {

// Counted in seconds because addSecs takes seconds: 30 * 60 = 1800. The promised queries and
// wasUploadedRecently both get their limit from it through uploadDateForServerGracePeriod, so a
// change here moves them together.
constexpr qint64 kServerGracePeriodSeconds = 30 * 60;

// Joins the generated names into one dotted path, so a predicate can compare the uuid of a
// moment's entry inside the fetch itself.
QString entryUUIDPath()
{
    return QMRemoteMomentRelationships::entry() + u'.' + QMRemoteEntryAttributes::uuid();
}

// Serves the three identifier lookups. The request sets no sort order, so among several matches
// the store decides which one comes back. No match and a failed fetch both end as null, and a
// caller cannot tell them apart.
QMRemoteMoment* firstMoment(platform::ManagedObjectContext& context, const Predicate& predicate)
{
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = predicate;
    request.fetchLimit = 1;
    QMResult<QList<QMRemoteMoment*>> found = QMFetchRecords<QMRemoteMoment>(context, request);
    if (!found || found->isEmpty())
        return nullptr;
    return found->first();
}

// Runs the promised queries except promisedMoments, which fetches for itself because it still has
// to sort the result by pair. An empty list can mean either no match or a failed fetch.
QList<QMRemoteMoment*> fetchPromised(platform::ManagedObjectContext& context, const Predicate& predicate)
{
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = predicate;
    QMResult<QList<QMRemoteMoment*>> found = QMFetchRecords<QMRemoteMoment>(context, request);
    if (!found) {
        QMLogError("Unable to fetch promised remote images: %@", found.error().description());
        return {};
    }
    return *found;
}

// Comparing with null tests for an unset digest; a digest of any value takes the moment out of
// every promised query.
Predicate withoutFile()
{
    return Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).equalTo(nullptr);
}

// Never uploaded here, or uploaded before the grace period.
Predicate promisedCondition(const QDateTime& now)
{
    // With now at 12:00 the limit is 11:30: an upload at 11:10 counts as promised, one at 11:45
    // does not, nor does one at exactly 11:30. The unset date has its own test, so media never
    // uploaded do not depend on how a date comparison treats a missing value.
    const Expression uploaded = Expression::keyPath(QMRemoteMomentAttributes::lastUploadDate());
    return withoutFile()
        && (uploaded.equalTo(nullptr) || uploaded.lessThan(QMRemoteMoment::uploadDateForServerGracePeriod(now)));
}

// Built once per process; only its variables change per lookup.
const Predicate& momentByIdentifierEntryAndTypeTemplate()
{
    // The three variable names must stay the same as the keys of the map that
    // remoteMomentWithIdentifier fills in. The template is shared and const; each lookup works on
    // the predicate that withSubstitutionVariables returns.
    static const Predicate predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID())
                                           .equalTo(Expression::variable(QStringLiteral("momentID")))
        && Expression::keyPath(QMRemoteMomentAttributes::momentType())
               .equalTo(Expression::variable(QStringLiteral("momentType")))
        && Expression::keyPath(entryUUIDPath()).equalTo(Expression::variable(QStringLiteral("entryID")));
    return predicate;
}

// A null text stands for the null value, which matches an unset field.
QVariant variableValue(const QString& text)
{
    // Only a null string becomes the null value; an empty but non-null string stays text. Wrapping
    // a null string directly would give a valid variant that holds a string, not an empty variant.
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

QDateTime QMRemoteMoment::uploadDateForServerGracePeriod(const QDateTime& now)
{
    return now.addSecs(-kServerGracePeriodSeconds);
}

bool QMRemoteMoment::wasUploadedRecently(const QDateTime& now)
{
    const QDateTime uploaded = lastUploadDate();
    // The validity test handles media never uploaded here. The comparison is strict: with now at
    // 12:00, 11:31 is recent and 11:30 is not. An upload date later than now also counts as
    // recent.
    return uploaded.isValid() && uploaded > uploadDateForServerGracePeriod(now);
}

QMRemoteMoment* QMRemoteMoment::remoteMomentWithIdentifier(
    const QString& identifier, platform::ManagedObjectContext& context)
{
    return firstMoment(context, Expression::keyPath(QMRemoteMomentAttributes::momentID()).equalTo(identifier));
}

QMRemoteMoment* QMRemoteMoment::remoteMomentWithIdentifier(
    const QString& identifier, const QString& entryID, platform::ManagedObjectContext& context)
{
    return firstMoment(context,
        Expression::keyPath(QMRemoteMomentAttributes::momentID()).equalTo(identifier)
            && Expression::keyPath(entryUUIDPath()).equalTo(entryID));
}

QMRemoteMoment* QMRemoteMoment::remoteMomentWithIdentifier(
    const QString& identifier, const QString& entryID, const QString& type, platform::ManagedObjectContext& context)
{
    const QVariantMap variables {
        { QStringLiteral("momentID"), variableValue(identifier) },
        { QStringLiteral("momentType"), variableValue(type) },
        { QStringLiteral("entryID"), variableValue(entryID) },
    };
    return firstMoment(context, momentByIdentifierEntryAndTypeTemplate().withSubstitutionVariables(variables));
}

QList<QMRemoteMoment*> QMRemoteMoment::promisedRemoteMomentsInContext(
    platform::ManagedObjectContext& context, const QDateTime& now)
{
    return fetchPromised(context, promisedCondition(now));
}

QList<QMRemoteMoment*> QMRemoteMoment::promisedRemoteMomentsInContextForEntryIDs(
    platform::ManagedObjectContext& context, const QStringList& entryIDs, const QDateTime& now)
{
    // Filters by entry uuid alone, whatever journal the entry belongs to; promisedMoments is the
    // variant that checks the journal too.
    return fetchPromised(context, promisedCondition(now) && Expression::keyPath(entryUUIDPath()).in(entryIDs));
}

// Makes one fetch for all pairs and matches journals in memory afterwards. For the pairs (J1, E1)
// and (J2, E2) the fetch asks for entries E1 and E2; a moment of E1 whose journal is J2 may be
// fetched, but is dropped in the last loop.
QList<QMRemoteMoment*> QMRemoteMoment::promisedMoments(const QList<QPair<QString, QString>>& journalAndEntryIDs,
    platform::ManagedObjectContext& context, const QDateTime& now)
{
    if (journalAndEntryIDs.isEmpty())
        return {};
    QStringList entryIDs;
    for (const auto& [journalID, entryID] : journalAndEntryIDs)
        entryIDs.append(entryID);
    platform::FetchRequest request = fetchRequest();
    request.predicate = promisedCondition(now) && Expression::keyPath(entryUUIDPath()).in(entryIDs);
    QMResult<QList<QMRemoteMoment*>> found = QMFetchRecords<QMRemoteMoment>(context, request);
    if (!found) {
        QMLogError("Unable to fetch promised remote moments: %@", found.error().description());
        return {};
    }
    // Grouping by uuid spares a scan of the whole result for each pair, and appending keeps the
    // fetch order within an entry.
    QHash<QString, QList<QMRemoteMoment*>> byEntry;
    for (QMRemoteMoment* moment : *found) {
        QMRemoteEntry* entry = moment->entry();
        // The last loop calls entry()->journal() without a null check and relies on this test
        // having dropped moments without an entry.
        if (entry && !entry->uuid().isEmpty())
            byEntry[entry->uuid()].append(moment);
    }
    QList<QMRemoteMoment*> moments;
    for (const auto& [journalID, entryID] : journalAndEntryIDs) {
        // For an entry without promised media, value() gives an empty list and adds nothing to the
        // hash.
        for (QMRemoteMoment* moment : byEntry.value(entryID)) {
            QMRemoteJournal* journal = moment->entry()->journal();
            // The fetch compared entry uuids only, so the journal half of the pair is decided
            // here.
            if (journal && journal->journalID() == journalID)
                moments.append(moment);
        }
    }
    return moments;
}

QList<QMRemoteMoment*> QMRemoteMoment::promisedRemoteMomentsInContextForJournalSyncID(
    platform::ManagedObjectContext& context, const QString& journalSyncID)
{
    // Follows two relationships, from the moment to its entry and on to the entry's journal,
    // ending at the journal's identifier.
    const QString journalIDPath = QMRemoteMomentRelationships::entry() + u'.' + QMRemoteEntryRelationships::journal()
        + u'.' + QMRemoteJournalAttributes::journalID();
    return fetchPromised(context,
        withoutFile() && Expression::keyPath(QMRemoteMomentAttributes::lastUploadDate()).equalTo(nullptr)
            && Expression::keyPath(journalIDPath).equalTo(journalSyncID));
}

QList<QMRemoteMoment*> QMRemoteMoment::promisedRemoteMomentsThatWereUploadedAWhileAgoInContext(
    platform::ManagedObjectContext& context, const QDateTime& now)
{
    // This is the uploaded half of promisedCondition, without its test for an unset date.
    return fetchPromised(context,
        withoutFile()
            && Expression::keyPath(QMRemoteMomentAttributes::lastUploadDate())
                   .lessThan(uploadDateForServerGracePeriod(now)));
}
