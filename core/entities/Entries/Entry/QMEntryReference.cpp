// Entry references: inserting one for a linked entry identifier and finding the references to an
// entry.
#include "core/entities/Entries/Entry/QMEntryReference.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

using platform::Expression;

// Creates references that name an entry by its uuid, and finds them again by matching the same
// attribute. Insertion can yield null, which is passed on to the caller.
QMEntryReference* QMEntryReference::insertReferenceToEntryID(
    const QString& entryID, platform::ManagedObjectContext& context)
{
    QMEntryReference* reference = insertInManagedObjectContext(&context);
    if (reference)
        reference->setEntryID(entryID);
    return reference;
}

QList<QMEntryReference*> QMEntryReference::referencesToEntry(QMEntry* entry, platform::ManagedObjectContext& context)
{
    // A null entry does not end the call: it searches with a null string, just as an entry whose
    // uuid is null does.
    const QString uuid = entry ? entry->uuid() : QString();
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMEntryReferenceAttributes::entryID()).equalTo(uuid);
    return QMFetchRecords<QMEntryReference>(context, request).valueOr({});
}
