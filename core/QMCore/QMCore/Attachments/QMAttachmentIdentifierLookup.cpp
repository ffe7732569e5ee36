// QMAttachment::existingAttachmentWithIdentifier: an attachment of any kind
// by identifier.

#include "QMCore/Attachments/QMAttachment.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Objects/QMObjectsAs.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

// Several records may share an identifier. One newly inserted in this context and not yet saved
// wins; otherwise the first fetched is taken. Null means no match or a failed fetch, and only the
// failure is logged.
QMAttachment* QMAttachment::existingAttachmentWithIdentifier(const QString& identifier,
                                                             platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(identifier);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Failed to fetch attachment with identifier %@: %@", identifier, result.error().description());
        return nullptr;
    }
    QMAttachment* first = nullptr;
    // With a saved A followed by an inserted B the answer is B; with A and C both saved it is A.
    // The loop therefore cannot stop at the first match.
    for (QMAttachment* attachment : objectsAs<QMAttachment>(result->objects)) {
        if (attachment->isInserted())
            return attachment;
        if (!first)
            first = attachment;
    }
    return first;
}

// Narrows the search to one entry through the key path from the attachment to its entry's uuid.
// Both conditions must hold, so an attachment without an entry is not found. Inserted records get
// no preference here.
QMAttachment* QMAttachment::existingAttachmentWithIdentifier(const QString& identifier, const QString& entryID,
                                                             platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(identifier)
        && platform::Expression::keyPath(QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::uuid())
               .equalTo(entryID);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Failed to fetch attachment with identifier %@ of entry %@: %@", identifier, entryID,
                   result.error().description());
        return nullptr;
    }
    const QList<QMAttachment*> found = objectsAs<QMAttachment>(result->objects);
    // An empty list is tested first because QList::first() requires an element.
    return found.isEmpty() ? nullptr : found.first();
}
