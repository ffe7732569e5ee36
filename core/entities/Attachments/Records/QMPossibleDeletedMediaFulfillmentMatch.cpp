// Possible-deleted-media matches: storing a server media key and fetching the next batch of them to
// work off.
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

// Looks up stored server media keys, either one row by its identifier or a batch of identifiers as
// plain strings. The single lookup returns a managed object and does no queue switching, so it
// relies on the caller being on the context's queue. The batch lookup enters that queue itself and
// returns copied text that can be used anywhere. Both pass a failed fetch on as an error, distinct
// from finding nothing.
QMResult<QMPossibleDeletedMediaFulfillmentMatch*> QMPossibleDeletedMediaFulfillmentMatch::match(
    const QString& identifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate
        = Expression::keyPath(QMPossibleDeletedMediaFulfillmentMatchAttributes::identifier()).equalTo(identifier);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (!found)
        return found.error();
    // No match is a successful result holding null, so callers must test the result first and then
    // the pointer.
    if (found->objects.isEmpty())
        return static_cast<QMPossibleDeletedMediaFulfillmentMatch*>(nullptr);
    return dynamic_cast<QMPossibleDeletedMediaFulfillmentMatch*>(found->objects.first());
}

QMResult<QStringList> QMPossibleDeletedMediaFulfillmentMatch::fetchMatchBatch(
    int limit, platform::ManagedObjectContext& context)
{
    QMResult<QStringList> identifiers = QStringList();
    // The call waits for the block to end, which is why the block can write to the local result by
    // reference.
    context.performAndWait([&] {
        platform::FetchRequest request = fetchRequest();
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { QMPossibleDeletedMediaFulfillmentMatchAttributes::identifier() };
        request.includesPendingChanges = true;
        request.fetchLimit = limit;
        QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
        if (!found) {
            // The return below leaves just the block; the error reaches the caller through this
            // variable.
            identifiers = found.error();
            return;
        }
        QStringList list;
        for (const QVariantMap& row : found->dictionaries)
            list.append(row.value(QMPossibleDeletedMediaFulfillmentMatchAttributes::identifier()).toString());
        identifiers = list;
    });
    return identifiers;
}
