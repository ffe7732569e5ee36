// A book's selection as object identifiers, and the entry and attachment predicates built from it.
#include "core/services/Books/QMBookSelection.h"

#include "core/services/Books/QMBook.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "_QMAudio.h"

#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Copies a book's selection into plain identifiers and turns that copy into predicates for entries
// or for attachments. ofBook reads the book once; afterwards the predicates need only the copy,
// plus a context for the entry side. entryPredicate resolves identifiers to objects through
// selectionObjectsOf, while attachmentPredicate compares the identifiers directly. In both, an
// explicit entry list overrides all other conditions.
template <class T>
QList<T*> selectionObjectsOf(platform::ManagedObjectContext& context, const QList<ManagedObjectID>& ids)
{
    QList<T*> objects;
    for (const ManagedObjectID& id : ids) {
        // An identifier that yields no object of type T is dropped, so the result can be shorter
        // than ids and never holds null.
        if (T* object = dynamic_cast<T*>(context.objectWithID(id)))
            objects.append(object);
    }
    return objects;
}

QString entryPath(const QString& key)
{
    return QMAttachmentRelationships::entry() + QLatin1Char('.') + key;
}

} // namespace

QMBookSelection QMBookSelection::ofBook(QMBook& book)
{
    // explicitEntryIDs stays unset, so a selection taken from a book works through its conditions.
    QMBookSelection selection;
    selection.journals = identifiersOf(book.journals());
    selection.dateSelection = book.bookDateSelection();
    selection.tags = identifiersOf(book.tags());
    selection.excludeTags = identifiersOf(book.excludeTags());
    selection.excludedEntries = identifiersOf(book.excludedEntries());
    selection.includeSectionPages = book.includeMonthHeadingsValue();
    selection.matchAllTags = book.matchAllTagsValue();
    return selection;
}

Predicate QMBookSelection::entryPredicate(platform::ManagedObjectContext& context) const
{
    // The test is for presence, not length: an explicit list that is empty still takes this branch
    // and does not fall back to the journals, dates and tags.
    if (explicitEntryIDs)
        return QMEntryQueries::predicateForEntriesInSet(selectionObjectsOf<QMEntry>(context, *explicitEntryIDs));
    QList<Predicate> conditions;
    if (!journals.isEmpty())
        conditions.append(QMEntryQueries::predicateForInAnyJournal(selectionObjectsOf<QMJournal>(context, journals)));
    if (dateSelection)
        conditions.append(dateSelection->entryPredicate());
    if (!tags.isEmpty()) {
        const QList<QMTag*> tagObjects = selectionObjectsOf<QMTag>(context, tags);
        // For tags A and B, an entry tagged only A passes when matchAllTags is false and fails
        // when it is true.
        conditions.append(matchAllTags ? QMEntryQueries::predicateForHasAllTagsInSet(tagObjects)
                                       : QMEntryQueries::predicateForHasAnyTagInSet(tagObjects));
    }
    if (!excludeTags.isEmpty())
        conditions.append(QMEntryQueries::predicateForHasNoneTags(selectionObjectsOf<QMTag>(context, excludeTags)));
    if (!excludedEntries.isEmpty())
        conditions.append(
            QMEntryQueries::predicateForExcludedEntries(selectionObjectsOf<QMEntry>(context, excludedEntries)));
    // A selection with one journal and one excluded tag gives two conditions joined by AND; one
    // with nothing set is true for every entry.
    return Predicate::andPredicate(conditions);
}

Predicate QMBookSelection::attachmentPredicate() const
{
    // Compares the attachment's entry with the identifiers themselves, which is why no context is
    // needed here.
    if (explicitEntryIDs)
        return Expression::keyPath(QMAttachmentRelationships::entry()).in(*explicitEntryIDs);
    QList<Predicate> conditions;
    if (!journals.isEmpty())
        conditions.append(QMAttachment::predicateForInAnyJournal(journals));
    if (dateSelection)
        conditions.append(QMBookAttachmentPredicates::predicateForEntryDates(*dateSelection));
    if (!tags.isEmpty()) {
        conditions.append(
            matchAllTags ? QMAttachment::predicateForHasAllTags(tags) : QMAttachment::predicateForHasAnyTagInSet(tags));
    }
    if (!excludeTags.isEmpty())
        conditions.append(QMAttachment::predicateForHasNoneTags(excludeTags));
    if (!excludedEntries.isEmpty())
        conditions.append(QMAttachment::predicateForExcludedEntries(excludedEntries));
    return Predicate::andPredicate(conditions);
}

Predicate QMBookAttachmentPredicates::predicateForEntryDates(const QMBookDateSelection& selection)
{
    // Reuses the selection's own date rule with the key path led through the entry relationship,
    // so attachments follow the same date limits as their entries.
    return selection.datePredicate(entryPath(QMEntryAttributes::normalizedGMTDate()));
}
