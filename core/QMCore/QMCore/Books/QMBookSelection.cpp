/*
 * Describes which entries go into a book and turns that into two predicates, one over entries and
 * one over attachments, which reach the same facts through their entry. In both, an explicit entry
 * list replaces all other settings; otherwise each setting that is present adds one condition, and
 * all conditions must hold. The entry side resolves identifiers to objects in a context, while the
 * attachment side compares identifiers directly. A new setting has to go into both, or a book's
 * entries and its media no longer agree.
 */
#include "QMCore/Books/QMBookSelection.h"

#include "QMCore/Books/QMBook.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Tags/QMTag.h"

#include "_QMAttachment.h"
#include "_QMAudio.h"

#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Keeps the order of the identifiers but drops those that do not lead to a T, so the result can be
// shorter than the input.
template <class T>
QList<T*> selectionObjectsOf(platform::ManagedObjectContext& context, const QList<ManagedObjectID>& ids)
{
    QList<T*> objects;
    for (const ManagedObjectID& id : ids) {
        if (T* object = dynamic_cast<T*>(context.objectWithID(id)))
            objects.append(object);
    }
    return objects;
}

// Key path from an attachment to a property of its entry.
QString entryPath(const QString& key)
{
    return QMAttachmentRelationships::entry() + QLatin1Char('.') + key;
}

} // namespace

// Leaves explicitEntryIDs alone, so for a stored book the filters decide.
QMBookSelection QMBookSelection::ofBook(QMBook& book)
{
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
    // Tests for presence, not content: an empty explicit list still takes this branch and the
    // filters stay unused.
    if (explicitEntryIDs)
        return QMEntryQueries::predicateForEntriesInSet(selectionObjectsOf<QMEntry>(context, *explicitEntryIDs));
    QList<Predicate> conditions;
    if (!journals.isEmpty())
        conditions.append(QMEntryQueries::predicateForInAnyJournal(selectionObjectsOf<QMJournal>(context, journals)));
    if (dateSelection)
        conditions.append(dateSelection->entryPredicate());
    if (!tags.isEmpty()) {
        const QList<QMTag*> tagObjects = selectionObjectsOf<QMTag>(context, tags);
        // With tags A and B chosen, an entry that has only A passes the "any" form but not the
        // "all" form.
        conditions.append(matchAllTags ? QMEntryQueries::predicateForHasAllTagsInSet(tagObjects)
                                       : QMEntryQueries::predicateForHasAnyTagInSet(tagObjects));
    }
    if (!excludeTags.isEmpty())
        conditions.append(QMEntryQueries::predicateForHasNoneTags(selectionObjectsOf<QMTag>(context, excludeTags)));
    if (!excludedEntries.isEmpty())
        conditions.append(QMEntryQueries::predicateForExcludedEntries(selectionObjectsOf<QMEntry>(context, excludedEntries)));
    return Predicate::andPredicate(conditions);
}

Predicate QMBookSelection::attachmentPredicate() const
{
    if (explicitEntryIDs)
        return Expression::keyPath(QMAttachmentRelationships::entry()).in(*explicitEntryIDs);
    QList<Predicate> conditions;
    if (!journals.isEmpty())
        conditions.append(QMBookAttachmentPredicates::predicateForInAnyJournal(journals));
    if (dateSelection)
        conditions.append(QMBookAttachmentPredicates::predicateForEntryDates(*dateSelection));
    if (!tags.isEmpty()) {
        conditions.append(matchAllTags ? QMBookAttachmentPredicates::predicateForHasAllTags(tags)
                                       : QMBookAttachmentPredicates::predicateForHasAnyTagInSet(tags));
    }
    if (!excludeTags.isEmpty())
        conditions.append(QMBookAttachmentPredicates::predicateForHasNoneTags(excludeTags));
    if (!excludedEntries.isEmpty())
        conditions.append(QMBookAttachmentPredicates::predicateForExcludedEntries(excludedEntries));
    return Predicate::andPredicate(conditions);
}

// Works by exclusion: whatever is not audio passes, so a further attachment entity would be
// included without a change here.
Predicate QMBookAttachmentPredicates::predicateForVisualMedia()
{
    return Expression::keyPath(QMAttachmentAttributes::qm_entityName()).notEqualTo(_QMAudio::entityName());
}

Predicate QMBookAttachmentPredicates::predicateForAttachmentsWithFullResolutionData()
{
    return Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
}

Predicate QMBookAttachmentPredicates::predicateForInAnyJournal(const QList<ManagedObjectID>& journals)
{
    // An empty list matches nothing here, whereas in a selection an empty journal list means no
    // limit. attachmentPredicate() therefore leaves this condition out instead of passing an empty
    // list.
    if (journals.isEmpty())
        return Predicate::falsePredicate();
    return Expression::keyPath(entryPath(QMEntryRelationships::journal())).in(journals)
        && Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(nullptr);
}

Predicate QMBookAttachmentPredicates::predicateForEntryDates(const QMBookDateSelection& selection)
{
    // The date rules stay in the date selection; only the key path differs, leading through the
    // entry.
    return selection.datePredicate(entryPath(QMEntryAttributes::normalizedGMTDate()));
}

Predicate QMBookAttachmentPredicates::predicateForHasAllTags(const QList<ManagedObjectID>& tags)
{
    // One condition per tag, since each may be met by a different tag of the entry. A single
    // any().in(tags) would accept an entry that has just one of them.
    QList<Predicate> each;
    for (const ManagedObjectID& tag : tags)
        each.append(Expression::keyPath(entryPath(QMEntryRelationships::tags())).any().equalTo(tag));
    return Predicate::andPredicate(each);
}

Predicate QMBookAttachmentPredicates::predicateForHasAnyTagInSet(const QList<ManagedObjectID>& tags)
{
    return Expression::keyPath(entryPath(QMEntryRelationships::tags())).any().in(tags);
}

Predicate QMBookAttachmentPredicates::predicateForHasNoneTags(const QList<ManagedObjectID>& tags)
{
    // Counts the entry's tags equal to each unwanted tag and requires 0. Testing any() for "not
    // equal" would not do: an entry with A and B has B, which differs from A, and would pass
    // although A is excluded.
    QList<Predicate> each;
    for (const ManagedObjectID& tag : tags) {
        // The variable name must be the same as the one given to the subquery below.
        const Predicate isTag = Expression::variable(QStringLiteral("t")).equalTo(tag);
        each.append(Expression::subquery(Expression::keyPath(entryPath(QMEntryRelationships::tags())),
                                         QStringLiteral("t"), isTag)
                        .count()
                        .equalTo(0));
    }
    return Predicate::andPredicate(each);
}

Predicate QMBookAttachmentPredicates::predicateForExcludedEntries(const QList<ManagedObjectID>& entries)
{
    return !Expression::keyPath(QMAttachmentRelationships::entry()).in(entries);
}
