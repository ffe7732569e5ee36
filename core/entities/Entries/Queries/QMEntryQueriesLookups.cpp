// Counts of entries and lookups of entries by identifier, journal, object
// URI and day.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextHelpers.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Tags/QMTag.h"

#include "_QMLocation.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Turns predicates into fetch requests through small helpers and runs them as counts or as object
// fetches. Most counts go through countOrZero, which logs a failure and reports 0. Lookups of one
// entry give null for a failure as well as for no match, while lookups of several keep a failure
// apart from an empty list. Lookups limited to a journal run in that journal's own context, the
// others in the context passed in. An entry can also be created from a visit, and an old
// identifier converted to a UUID.
FetchRequest entryRequest(const Predicate& predicate)
{
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = predicate;
    return request;
}

// Null pointers are dropped, so the result can be shorter than the input, or empty when the input
// holds nothing but nulls.
QList<ManagedObjectID> journalIDs(const QList<QMJournal*>& journals)
{
    QList<ManagedObjectID> ids;
    for (QMJournal* journal : journals) {
        if (journal)
            ids.append(journal->platform::ManagedObject::objectID());
    }
    return ids;
}

// `predicate` limited to `journals` when a list is given: an empty list
// selects nothing.
Predicate withJournals(const Predicate& predicate, const std::optional<QList<QMJournal*>>& journals)
{
    if (!journals)
        return predicate;
    return Predicate::andPredicate(
        { predicate, Expression::keyPath(QMEntryRelationships::journal()).in(journalIDs(*journals)) });
}

// For the tag count alone, which reads an empty journal list like no list.
Predicate withJournalsUnlessEmpty(const Predicate& predicate, const std::optional<QList<QMJournal*>>& journals)
{
    // Only a list without elements is read as no list. A list holding just a null pointer is not
    // empty, so it goes on to withJournals and selects nothing.
    if (journals && journals->isEmpty())
        return predicate;
    return withJournals(predicate, journals);
}

// The count, or 0 (after logging `failure` with the error) when it fails.
// The store's failure marker is never handed on as a count.
template <typename LogFailure>
quint64 countOrZero(ManagedObjectContext& context, const Predicate& predicate, LogFailure logFailure)
{
    const QMResult<qint64> count = context.countForFetchRequest(entryRequest(predicate));
    if (!count) {
        logFailure(count.error().localizedDescription());
        return 0;
    }
    // The sign is checked before the conversion because -1 as a quint64 would read as
    // 18446744073709551615.
    return *count < 0 ? 0 : quint64(*count);
}

// An empty optional means the fetch failed, an empty list that it ran and matched nothing. Keep
// the two apart, since entriesForUUIDs passes the difference on to its callers.
std::optional<QList<QMEntry*>> fetchEntries(ManagedObjectContext& context, const FetchRequest& request)
{
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return std::nullopt;
    return objectsAs<QMEntry>(result->objects);
}

// Folds a failed fetch and an empty result into null. It sets no limit itself, so a caller wanting
// a single row fetched must set fetchLimit on the request.
QMEntry* firstEntry(ManagedObjectContext& context, const FetchRequest& request)
{
    const std::optional<QList<QMEntry*>> entries = fetchEntries(context, request);
    return entries && !entries->isEmpty() ? entries->first() : nullptr;
}

Predicate uuidIs(const QString& uuid)
{
    return Expression::keyPath(QMEntryAttributes::uuid()).equalTo(uuid);
}

// Dereferences the journal, so callers have to rule out null first.
Predicate journalIs(QMJournal* journal)
{
    return Expression::keyPath(QMEntryRelationships::journal()).equalTo(journal->platform::ManagedObject::objectID());
}

// Replaces any sort order already on the request. The date is the only key, so the order among
// entries with the same date is left open.
void sortNewestFirst(FetchRequest& request)
{
    request.sortDescriptors = { { QMEntryAttributes::normalizedGMTDate(), false } };
}

} // namespace

quint64 QMEntryQueries::countOfEntriesWithTag(
    QMTag* tag, const std::optional<QList<QMJournal*>>& inJournals, ManagedObjectContext& context)
{
    if (!tag)
        return 0;
    // The tags relationship holds many tags, so `any` makes the entry match when at least one of
    // them is this tag.
    const Predicate tagged
        = Expression::keyPath(QMEntryRelationships::tags()).any().equalTo(tag->platform::ManagedObject::objectID());
    return countOrZero(context, withJournalsUnlessEmpty(tagged, inJournals), [](const QString& description) {
        QMLogInfo("Error fetching count of entries for tag. Error: %@", description);
    });
}

quint64 QMEntryQueries::countOfTaglessEntriesInJournals(
    const std::optional<QList<QMJournal*>>& journals, ManagedObjectContext& context)
{
    return countOrZero(context, predicateForTaglessEntriesInJournals(journals),
        [](const QString& description) { QMLogInfo("Error fetching count of tagless entries: %@", description); });
}

// Takes a plain list, so there is no form that means all journals. It enters performAndWait
// itself, whereas the counts made through countOrZero call the context directly.
quint64 QMEntryQueries::countOfEntriesInJournals(const QList<QMJournal*>& journals, ManagedObjectContext& context)
{
    const FetchRequest request
        = entryRequest(Expression::keyPath(QMEntryRelationships::journal()).in(journalIDs(journals)));
    quint64 count = 0;
    context.performAndWait([&] { count = safeCountForFetchRequest(context, request); });
    return count;
}

quint64 QMEntryQueries::countOfEntriesWithNoLocationInJournals(
    const std::optional<QList<QMJournal*>>& journals, ManagedObjectContext& context)
{
    return countOrZero(context, withJournals(predicateForHasNoLocation(), journals),
        [](const QString& description) { QMLogInfo("%@", description); });
}

quint64 QMEntryQueries::countOfEntriesWithLocality(
    const QString& localityName, const std::optional<QList<QMJournal*>>& inJournals, ManagedObjectContext& context)
{
    // The lambda captures localityName by reference, which holds because countOrZero calls it
    // before returning and does not store it.
    return countOrZero(
        context, withJournals(predicateForHasLocality(localityName), inJournals), [&](const QString& description) {
            QMLogInfo("Error fetching count of entries with locality %@: %@", localityName, description);
        });
}

quint64 QMEntryQueries::countOfIFTTTEntriesInJournal(QMJournal* journal, ManagedObjectContext& context)
{
    if (!journal)
        return 0;
    return countOrZero(context, Predicate::andPredicate({ predicateForFromIFTTT(), journalIs(journal) }),
        [](const QString& description) { QMLogInfo("Error fetching count of IFTTT entries: %@", description); });
}

QMEntry* QMEntryQueries::entryForUUID(const QString& uuid, ManagedObjectContext& context)
{
    // Searches across all journals with neither a sort order nor a limit, so if several entries
    // share the uuid, nothing here decides which comes first.
    return firstEntry(context, entryRequest(uuidIs(uuid)));
}

QMEntry* QMEntryQueries::entryForUUID(const QString& uuid, QMJournal* inJournal)
{
    // The context is taken from the journal, so a journal without one cannot be searched and gives
    // null.
    if (!inJournal || !inJournal->managedObjectContext())
        return nullptr;
    FetchRequest request = entryRequest(Predicate::andPredicate({ journalIs(inJournal), uuidIs(uuid) }));
    request.fetchLimit = 1;
    return firstEntry(*inJournal->managedObjectContext(), request);
}

// The result follows the entry dates, not the order of `uuids`. An identifier without a match
// leaves no gap and one listed twice does not repeat its entry, so callers must pair results by
// uuid and not by position.
std::optional<QList<QMEntry*>> QMEntryQueries::entriesForUUIDs(const QStringList& uuids, QMJournal* inJournal)
{
    if (!inJournal || !inJournal->managedObjectContext())
        return std::nullopt;
    FetchRequest request = entryRequest(
        Predicate::andPredicate({ journalIs(inJournal), Expression::keyPath(QMEntryAttributes::uuid()).in(uuids) }));
    sortNewestFirst(request);
    return fetchEntries(*inJournal->managedObjectContext(), request);
}

std::optional<QList<QMEntry*>> QMEntryQueries::entriesForUUIDs(const QStringList& uuids, ManagedObjectContext& context)
{
    FetchRequest request = entryRequest(Expression::keyPath(QMEntryAttributes::uuid()).in(uuids));
    sortNewestFirst(request);
    return fetchEntries(context, request);
}

QMEntry* QMEntryQueries::entryForUUID(
    const QString& uuid, const QString& inJournalWithSyncID, ManagedObjectContext& context)
{
    FetchRequest request = entryRequest(predicateForUUID(uuid, inJournalWithSyncID));
    request.fetchLimit = 1;
    return firstEntry(context, request);
}

QMEntry* QMEntryQueries::existingEntryWithURL(const QUrl& url, ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return nullptr;
    // Checked against this coordinator's stores and the entry entity before
    // any lookup: the URI may come from another program.
    const std::optional<ManagedObjectID> objectID = coordinator->managedObjectIDForURIRepresentation(url);
    // The entity name must be exactly that of entries. A URI naming another kind of object stops
    // here, before the object is loaded.
    if (!objectID || objectID->entityName() != QMEntry::entityName())
        return nullptr;
    QMEntry* entry = nullptr;
    context.performAndWait([&] {
        // Having an ID does not prove that the object still exists. A failed load is logged and
        // leaves the result null.
        const QMResult<ManagedObject*> object = context.existingObjectWithID(*objectID);
        if (!object) {
            QMLogWarn("Error fetching entry with URL <%@>: %@", url.toString(QUrl::FullyEncoded),
                object.error().description());
            return;
        }
        auto* found = dynamic_cast<QMEntry*>(*object);
        // An object marked as deleted in this context can still be returned by the lookup, so it
        // is treated as not found.
        if (found && !found->isDeleted())
            entry = found;
    });
    return entry;
}

QMResult<QList<QMEntry*>> QMEntryQueries::entriesOnDay(
    const QDateTime& date, const std::optional<QList<QMJournal*>>& forJournals, ManagedObjectContext& context)
{
    return entriesOnDay(date, forJournals, false, context);
}

// Starts from the same-day condition and adds one for journals and, if asked, one for media. All
// of them must hold, while the journals among themselves, and photos and video, are alternatives.
QMResult<QList<QMEntry*>> QMEntryQueries::entriesOnDay(const QDateTime& date,
    const std::optional<QList<QMJournal*>>& forJournals, bool withMedia, ManagedObjectContext& context)
{
    QList<Predicate> predicates { predicateForInSameDayAsDate(date) };
    if (forJournals) {
        QList<Predicate> eachJournal;
        for (QMJournal* journal : *forJournals) {
            if (journal)
                eachJournal.append(journalIs(journal));
        }
        predicates.append(Predicate::orPredicate(eachJournal));
    } else {
        // Without a list, the Today view's own rule decides which entries belong, so this is not
        // the same as asking for every journal.
        predicates.append(predicateForEntriesThatShouldShowInTodayView());
    }
    if (withMedia)
        predicates.append(Predicate::orPredicate({ predicateForHasPhotos(), predicateForHasVideo() }));
    // Passing false sorts the day from its earliest entry to its latest.
    const QMResult<platform::FetchRequestResult> result
        = context.executeFetchRequest(fetchRequestWithPredicate(Predicate::andPredicate(predicates), false));
    // The error is handed to the caller, which can then tell a failed fetch from a day without
    // entries.
    if (!result)
        return result.error();
    return objectsAs<QMEntry>(result->objects);
}

// Inserts the entry into the context but makes no save call itself. Without a visit the entry
// still gets the default journal, and its location, time zone and creation date are not set here.
QMEntry* QMEntry::createEntryWithVisit(QMVisit* visit, ManagedObjectContext& context)
{
    QMEntry* entry = insertInManagedObjectContext(&context);
    if (!entry)
        return nullptr;
    QMLogInfo("Creating new entry from daily visit notification");
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    if (visit) {
        entry->setVisit(visit);
        // The cast is unchecked and relies on a visit's location being a QMLocation. A null
        // location stays null and is set on the entry as such.
        auto* location = static_cast<QMLocation*>(visit->location());
        entry->setLocation(location);
        if (location) {
            // A location without a known time zone leaves the entry's zone as it was after
            // insertion.
            if (const std::optional<QTimeZone> zone = location->placeTimeZone())
                entry->setTimeZone(*zone);
        }
        entry->setCreationDate(visit->arrivalDate());
    }
    // Called last, when the journal and whatever the visit supplied are already on the entry.
    entry->fetchWeatherIfPossible();
    return entry;
}

// Identifiers that already parse as a UUID are kept as that UUID, and only the others are hashed.
// The parse has to come first, or valid UUIDs would be replaced by different ones.
std::optional<QMUUID> QMConvertLegacyIDToEntryUUID(const QString& identifier)
{
    // Only a null string is turned away here. An empty string that is not null goes on to the
    // parse.
    if (identifier.isNull())
        return std::nullopt;
    if (std::optional<QMUUID> uuid = QMUUID::initWithUUIDString(identifier))
        return uuid;
    // An MD5 digest has 128 bits, the size of a UUID. The same text hashes to the same digest, so
    // converting an old identifier again gives the same result and needs no stored mapping.
    const QString digest = qm_MD5(identifier.toUtf8());
    return QMUUID::initWithUUIDString(digest);
}
