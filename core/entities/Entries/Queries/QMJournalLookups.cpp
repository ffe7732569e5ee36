// Journal lists, lookups, predicates, name rules and counts.

#include "core/entities/Journals/QMJournal.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"

#include <QDebug>

namespace {

using platform::Expression;

// An empty result and a first object that is not a QMJournal both give nullptr, so callers need
// only one check. They test the fetch for failure beforehand, since they pass the dereferenced
// result.
QMJournal* firstJournal(const platform::FetchRequestResult& result)
{
    return result.objects.isEmpty() ? nullptr : dynamic_cast<QMJournal*>(result.objects.first());
}

// Both lengths count UTF-16 code units, as QString::size() does, so a character outside the Basic
// Multilingual Plane, such as U+1F600, takes two.
constexpr qsizetype kMaximumNameLength = 140;
constexpr qsizetype kMaximumDescriptionLength = 340;
constexpr int kMaximumJournalCount = 10;

} // namespace

// Ascending sortOrder decides first and name breaks ties: journals (2, "A"), (1, "C") and (1, "B")
// come back as B, C, A. With nullopt the fetch is unfiltered.
platform::FetchRequest QMJournal::fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicate;
    request.sortDescriptors = { { QMJournalAttributes::sortOrder(), true }, { QMJournalAttributes::name(), true } };
    return request;
}

// A failed fetch is logged and then looks like an empty list; the methods built on this one cannot
// tell the two apart.
QList<QMJournal*> QMJournal::allJournalsInContext(platform::ManagedObjectContext& context)
{
    QMResult<platform::FetchRequestResult> result
        = context.executeFetchRequest(fetchRequestWithPredicate(std::nullopt));
    if (!result) {
        QMLogWarn("Error fetching journals: %@", result.error().description());
        return {};
    }
    return objectsAs<QMJournal>(result->objects);
}

QList<QMJournal*> QMJournal::allJournalsThatShouldSyncInContext(platform::ManagedObjectContext& context)
{
    QList<QMJournal*> journals = allJournalsInContext(context);
    // Local-only journals are dropped in memory after the full fetch, and the remaining ones keep
    // their fetched order.
    journals.removeIf([](QMJournal* journal) { return journal->localOnlyValue(); });
    return journals;
}

QList<QMJournal*> QMJournal::allUpdatedJournalsThatShouldSyncInContext(platform::ManagedObjectContext& context)
{
    // All four must hold: the journal is not local-only, carries a dirty date, already has a sync
    // ID and is not a placeholder for an encrypted journal.
    const platform::Predicate updated = Expression::keyPath(QMJournalAttributes::localOnly()).notEqualTo(true)
        && Expression::keyPath(QMJournalAttributes::dirtyModificationDate()).notEqualTo(nullptr)
        && Expression::keyPath(QMJournalAttributes::syncJournalID()).notEqualTo(nullptr)
        && Expression::keyPath(QMJournalAttributes::placeholderForEncryptedJournal()).equalTo(false);
    // shouldRotateKeys is enough by itself: a journal with no dirty date is still returned when
    // this flag is set.
    const platform::Predicate predicate
        = updated || Expression::keyPath(QMJournalAttributes::shouldRotateKeys()).equalTo(true);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequestWithPredicate(predicate));
    if (!result) {
        QMLogWarn("Error fetching updated journals: %@", result.error().description());
        return {};
    }
    return objectsAs<QMJournal>(result->objects);
}

QMJournal* QMJournal::journalWithSyncJournalID(const QString& syncJournalID, platform::ManagedObjectContext* context)
{
    if (syncJournalID.isNull()) {
        QMLogError("Invalid parameter not satisfying: %@", "syncJournalID");
        return nullptr;
    }
    if (!context) {
        QMLogError("Invalid parameter not satisfying: %@", "context");
        return nullptr;
    }
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMJournalAttributes::syncJournalID()).equalTo(syncJournalID);
    // No sort order is set here, so if several journals shared the ID, this code would not decide
    // which one is returned.
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
    if (!result) {
        QMLogError("Fetch request error - %@", result.error().description());
        return nullptr;
    }
    return firstJournal(*result);
}

QMJournal* QMJournal::journalWithAuxiliarySyncUUID(const QString& uuid, platform::ManagedObjectContext* context)
{
    if (uuid.isNull()) {
        QMLogError("Invalid parameter not satisfying: %@", "uuid");
        return nullptr;
    }
    if (!context) {
        QMLogError("Invalid parameter not satisfying: %@", "context");
        return nullptr;
    }
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMJournalAttributes::uuidForAuxiliarySync()).equalTo(uuid);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
    if (!result) {
        QMLogError("journalWithAuxiliarySyncUUID failed - %@", result.error().description());
        return nullptr;
    }
    return firstJournal(*result);
}

QMJournal* QMJournal::existingJournalWithName(const QString& name, platform::ManagedObjectContext& context)
{
    // Going through the sorted request matters with duplicate names: the journal with the lowest
    // sortOrder wins. The match is on the whole name, not a prefix.
    platform::FetchRequest request = fetchRequestWithPredicate(predicateForJournalsWithName(name));
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogWarn("Error fetching journal with predicate <%@>: %@", request.predicate->format(), result.error());
        return nullptr;
    }
    return firstJournal(*result);
}

// Only looks: nullptr means that no trash journal was found or that the fetch failed, and nothing
// is created here.
QMJournal* QMJournal::existingTrashJournalInContext(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMJournalAttributes::isTrashJournal()).equalTo(true);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError(
            "Error fetching trash with predicate <%@>: %@", request.predicate->format(), result.error().description());
        return nullptr;
    }
    return firstJournal(*result);
}

// Resolves a URI in steps: a coordinator turns it into an object ID, the ID's entity is checked,
// and the context then loads the object. Each early return inside the block leaves journal null,
// so the caller sees these failures as nullptr.
QMJournal* QMJournal::existingJournalWithURL(const QUrl& uri, platform::ManagedObjectContext& context)
{
    if (uri.isEmpty())
        return nullptr;
    QMJournal* journal = nullptr;
    context.performAndWait([&] {
        platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
        // A context without its own coordinator borrows the nearest one up its parent chain; the
        // loop ends at the first coordinator or after the topmost context.
        for (platform::ManagedObjectContext* c = &context; !coordinator && c; c = c->parentContext())
            coordinator = c->persistentStoreCoordinator();
        if (!coordinator)
            return;
        const std::optional<platform::ManagedObjectID> id = coordinator->managedObjectIDForURIRepresentation(uri);
        // The entity is compared before loading, so the URI of an entry, say, is turned away
        // without fetching that object.
        if (!id || id->entityName() != entityName())
            return;
        QMResult<platform::ManagedObject*> object = context.existingObjectWithID(*id);
        if (!object) {
            QMLogError("Error fetching journal with URL <%@>: %@", uri.toString(QUrl::FullyEncoded),
                object.error().description());
            return;
        }
        auto* found = dynamic_cast<QMJournal*>(*object);
        // A journal already marked deleted in this context counts as not found.
        if (found && !found->isDeleted())
            journal = found;
    });
    return journal;
}

// Passes the fetch error on instead of logging it, so the caller can tell a failed fetch from an
// empty list. Name and colour must both match.
QMResult<QList<QMJournal*>> QMJournal::journalsWithName(
    const QString& name, qint32 color, platform::ManagedObjectContext& context)
{
    const platform::Predicate predicate = Expression::keyPath(QMJournalAttributes::name()).equalTo(name)
        && Expression::keyPath(QMJournalAttributes::colorHex()).equalTo(color);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequestWithPredicate(predicate));
    if (!result)
        return result.error();
    return objectsAs<QMJournal>(result->objects);
}

void QMJournal::removeAllHiddenJournalsInContext(platform::ManagedObjectContext& context)
{
    QMResult<platform::FetchRequestResult> result
        = context.executeFetchRequest(fetchRequestWithPredicate(predicateForHiddenJournals()));
    if (!result) {
        QMLogWarn("%@: Error fetching all hidden journals: %@", QStringLiteral("removeAllHiddenJournalsInContext"),
            result.error().description());
        return;
    }
    for (QMJournal* journal : objectsAs<QMJournal>(result->objects)) {
        QMLogInfo("Deleting journal because it is hidden: %@", journal->syncJournalID());
        // The deletion is made in the given context, and no save follows here.
        context.deleteObject(journal);
    }
}

platform::Predicate QMJournal::predicateForJournalsWithName(const QString& name)
{
    return Expression::keyPath(QMJournalAttributes::name()).equalTo(name);
}

platform::Predicate QMJournal::predicateForJournalsWithNamePrefix(const QString& prefix)
{
    return Expression::keyPath(QMJournalAttributes::name()).beginsWith(prefix);
}

platform::Predicate QMJournal::predicateForJournalsOfEntries(const QList<QMEntry*>& entries)
{
    // The predicate compares object IDs, so the entries are reduced to these first and null
    // pointers are skipped. One listed entry is then enough for a journal to match.
    QList<platform::ManagedObjectID> ids;
    ids.reserve(entries.size());
    for (QMEntry* entry : entries) {
        if (entry)
            ids.append(entry->objectID());
    }
    return Expression::keyPath(QMJournalRelationships::entries()).any().in(ids);
}

// Not the opposite of predicateForHiddenJournals: a placeholder with hidden set to false matches
// neither of the two.
platform::Predicate QMJournal::predicateForVisibleJournals()
{
    return Expression::keyPath(QMJournalAttributes::hidden()).equalTo(false)
        && Expression::keyPath(QMJournalAttributes::placeholderForEncryptedJournal()).equalTo(false);
}

platform::Predicate QMJournal::predicateForHiddenJournals()
{
    return Expression::keyPath(QMJournalAttributes::hidden()).equalTo(true);
}

platform::Predicate QMJournal::predicateForAllEncryptedJournals()
{
    return Expression::keyPath(QMJournalAttributes::wantsEncryption()).equalTo(true);
}

bool QMJournal::validateJournalName(const QString& name)
{
    // Names of 1 to 140 units pass; null, empty and 141 units fail.
    return !name.isNull() && name.size() >= 1 && name.size() <= kMaximumNameLength;
}

bool QMJournal::validateJournalDescription(const QString& description)
{
    // A null or empty description has size 0 and passes; 340 is the longest allowed.
    return description.size() <= kMaximumDescriptionLength;
}

int QMJournal::maxJournalCount()
{
    return kMaximumJournalCount;
}

bool QMJournal::journalCreationAllowedInContext(platform::ManagedObjectContext& context)
{
    // Local-only journals do not use up the allowance: with 9 others a tenth may be created, with
    // 10 the answer is no.
    return allJournalsThatShouldSyncInContext(context).size() < maxJournalCount();
}

quint64 QMJournal::entryCount()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return 0;
    platform::FetchRequest request = QMEntry::fetchRequest();
    // Entries are matched by this journal's object ID and counted through a fetch, so the
    // journal's own entries relationship is not walked.
    request.predicate = Expression::keyPath(QMEntryRelationships::journal()).equalTo(objectID());
    quint64 count = 0;
    // performAndWait returns after the block has run, which is why count can be captured by
    // reference and read right afterwards.
    context->performAndWait([&] { count = safeCountForFetchRequest(*context, request); });
    return count;
}

bool QMJournal::hasEntries()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryRelationships::journal()).equalTo(objectID());
    // One match settles the question, so the count need not go past the first entry.
    request.fetchLimit = 1;
    quint64 count = 0;
    context->performAndWait([&] { count = safeCountForFetchRequest(*context, request); });
    return count > 0;
}

quint64 QMJournal::attachmentCount()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return 0;
    const platform::FetchRequest request = QMAttachment::fetchRequestForJournal(this);
    quint64 count = 0;
    context->performAndWait([&] { count = safeCountForFetchRequest(*context, request); });
    return count;
}
