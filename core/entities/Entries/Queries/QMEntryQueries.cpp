// Lookups of entries by what they were made from: a prompt, a photo of the
// photo library.

#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::Predicate;

// Finds entries by their origin, with one fetch per lookup built on the unsorted
// fetchRequestWithPredicate. The prompt lookup fetches directly, so its caller must already be on
// the context's queue, while the photo lookup enters that queue itself. On failure both give an
// empty list, which a caller cannot tell from no match.
QList<QMEntry*> QMEntryQueries::entriesCreatedWithPromptID(
    const QString& promptID, platform::ManagedObjectContext& context)
{
    const Predicate predicate = Predicate::andPredicate({
        predicateForHasPromptWithPromptId(promptID),
        Expression::keyPath(QStringLiteral("journal.isTrashJournal")).equalTo(Expression::constant(false)),
        Expression::keyPath(QStringLiteral("journal.hidden")).equalTo(Expression::constant(false)),
    });
    const QMResult<platform::FetchRequestResult> fetched
        = context.executeFetchRequest(fetchRequestWithPredicate(predicate));
    if (!fetched)
        return {};
    return objectsAs<QMEntry>(fetched->objects);
}

QList<QMEntry*> QMEntryQueries::entriesContainingPhoto(
    const QString& appleLocalIdentifier, platform::ManagedObjectContext& context)
{
    // The variable name must equal the one passed to the subquery below, which binds it to each
    // attachment in turn.
    const Expression photo = Expression::variable(QStringLiteral("x"));
    // Both conditions apply to the same attachment. An entry with a different photo and a
    // non-photo attachment carrying this identifier does not match.
    const Predicate matches = Predicate::andPredicate({
        photo.valueForKeyPath(QMAttachmentAttributes::qm_entityName()).equalTo(QMPhoto::entityName()),
        photo.valueForKeyPath(QMAttachmentAttributes::appleLocalIdentifier()).equalTo(appleLocalIdentifier),
    });
    // The subquery is counted per entry, so an entry with two matching photos has a count of 2 and
    // still satisfies the test once.
    const Predicate predicate
        = Expression::subquery(Expression::keyPath(QMEntryRelationships::attachments()), QStringLiteral("x"), matches)
              .count()
              .greaterThan(0);
    QList<QMEntry*> entries;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched
            = context.executeFetchRequest(fetchRequestWithPredicate(predicate));
        if (!fetched) {
            QMLogError("Error fetching entries containing photo (%@): %@", appleLocalIdentifier, fetched.error());
            // Leaves only the block; the method then returns the list, still empty.
            return;
        }
        entries = objectsAs<QMEntry>(fetched->objects);
    });
    return entries;
}
