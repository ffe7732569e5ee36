// The stored "RemoteJournal" lookups: by server identifier, and every remote journal of a context.
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "core/foundation/Logging/QMLog.h"

QMRemoteJournal* QMRemoteJournal::journalWithID(
    const QString& journalID, platform::ManagedObjectContext& context, bool insertIfNeeded)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMRemoteJournalAttributes::journalID()).equalTo(journalID);
    // One match is enough, so duplicates are neither noticed nor removed here, unlike in
    // QMRemoteEntry::entryWithUUID.
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    // Returning before the insertion matters: a failed fetch does not show that the journal is
    // absent, and inserting then could create a second one with the same identifier.
    if (!result) {
        QMLogError("Fetch request error - %@", result.error().description());
        return nullptr;
    }
    if (!result->objects.isEmpty())
        return dynamic_cast<QMRemoteJournal*>(result->objects.first());
    if (!insertIfNeeded)
        return nullptr;
    // The new journal exists only in the context until the caller saves it. It gets its identifier
    // at once, so that later lookups can match it.
    QMRemoteJournal* journal = insertInManagedObjectContext(&context);
    if (journal)
        journal->setJournalID(journalID);
    return journal;
}

// The journals come in no set order. An empty list means either that there are none or that the
// fetch failed, which only the log tells apart.
QList<QMRemoteJournal*> QMRemoteJournal::allRemoteJournalsInContext(platform::ManagedObjectContext& context)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequest());
    if (!result) {
        QMLogError("Unable to fetch remote journals: %@", result.error().description());
        return {};
    }
    QList<QMRemoteJournal*> journals;
    for (platform::ManagedObject* object : result->objects) {
        // Objects of another class are left out, so the list never holds null pointers.
        if (auto* journal = dynamic_cast<QMRemoteJournal*>(object))
            journals.append(journal);
    }
    return journals;
}
