// The queries of QMBookStats over a book's entries and photos: built from
// the book directly, on the book's own queue.

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookStats.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QRandomGenerator>

using platform::Expression;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Translates a book's journals, dates, tags and exclusions into predicates and runs or returns the
// fetches built on them. Two helpers gather the conditions, one phrased for entries and one for
// attachments, and the public methods join them with AND. An empty part of the book adds no
// condition, so it widens the result instead of emptying it. getPhotosForBook and
// calculateAllEntriesStartAndEndDate gather their own lists because their rules on tags, dates and
// exclusions differ.
QList<Predicate> entrySubpredicates(QMBook* book)
{
    QList<Predicate> conditions;
    // With no conditions the AND is true for everything, so a null book leads to a request that is
    // not narrowed at all.
    if (!book)
        return conditions;
    if (const QList<QMJournal*> journals = book->journals(); !journals.isEmpty())
        conditions.append(QMEntryQueries::predicateForInAnyJournal(journals));
    if (const std::optional<QMBookDateSelection> dates = book->bookDateSelection())
        conditions.append(dates->entryPredicate());
    // Tags need the book's context (a book outside one has no tag condition).
    if (const QList<QMTag*> tags = book->tags(); !tags.isEmpty() && book->managedObjectContext()) {
        // performAndWait returns only after the block has run, so the block may capture the local
        // lists by reference and the condition is in place before the next one is added.
        book->managedObjectContext()->performAndWait([&] {
            conditions.append(book->matchAllTagsValue() ? QMEntryQueries::predicateForHasAllTagsInSet(tags)
                                                        : QMEntryQueries::predicateForHasAnyTagInSet(tags));
        });
    }
    if (const QList<QMTag*> excluded = book->excludeTags(); !excluded.isEmpty())
        conditions.append(QMEntryQueries::predicateForHasNoneTags(excluded));
    return conditions;
}

// Attachment side of the same selection. It starts from visual media, passes identifiers instead
// of objects, and already includes the excluded entries, which entrySubpredicates leaves to its
// caller.
QList<Predicate> attachmentSubpredicates(QMBook& book)
{
    QList<Predicate> conditions { QMAttachment::predicateForVisualMedia() };
    if (const QList<QMJournal*> journals = book.journals(); !journals.isEmpty())
        conditions.append(QMAttachment::predicateForInAnyJournal(QMBookSelection::identifiersOf(journals)));
    if (const std::optional<QMBookDateSelection> dates = book.bookDateSelection())
        conditions.append(QMBookAttachmentPredicates::predicateForEntryDates(*dates));
    if (const QList<QMTag*> tags = book.tags(); !tags.isEmpty() && book.managedObjectContext()) {
        book.managedObjectContext()->performAndWait([&] {
            conditions.append(book.matchAllTagsValue()
                    ? QMAttachment::predicateForHasAllTags(QMBookSelection::identifiersOf(tags))
                    : QMAttachment::predicateForHasAnyTagInSet(QMBookSelection::identifiersOf(tags)));
        });
    }
    if (const QList<QMTag*> excluded = book.excludeTags(); !excluded.isEmpty())
        conditions.append(QMAttachment::predicateForHasNoneTags(QMBookSelection::identifiersOf(excluded)));
    if (const QList<QMEntry*> excludedEntries = book.excludedEntries(); !excludedEntries.isEmpty())
        conditions.append(QMAttachment::predicateForExcludedEntries(QMBookSelection::identifiersOf(excludedEntries)));
    return conditions;
}

} // namespace

FetchRequest QMBookStats::entryFetchRequestForBook(QMBook* book)
{
    QList<Predicate> conditions = entrySubpredicates(book);
    if (book) {
        // Added here and not in the shared helper, because the IncludingExcludedEntries variant
        // must still find these entries.
        if (const QList<QMEntry*> excluded = book->excludedEntries(); !excluded.isEmpty())
            conditions.append(QMEntryQueries::predicateForExcludedEntries(excluded));
    }
    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(Predicate::andPredicate(conditions), false);
    // The result holds identifiers only, so a caller must look the entries up in a context to read
    // them.
    request.resultType = FetchRequestResultType::ManagedObjectIDs;
    return request;
}

FetchRequest QMBookStats::entryFetchRequestForBookIncludingExcludedEntries(QMBook* book)
{
    return QMEntryQueries::fetchRequestWithPredicate(Predicate::andPredicate(entrySubpredicates(book)), false);
}

Predicate QMBookStats::predicateForBookPhotos(QMBook& book)
{
    return Predicate::andPredicate(attachmentSubpredicates(book));
}

Predicate QMBookStats::predicateForBookAttachmentsMissingFullResolutionData(QMBook& book)
{
    QList<Predicate> conditions = attachmentSubpredicates(book);
    // Narrows the book's own attachments to those still lacking data;
    // QMMediaDownloadRequest::forBook uses this to choose what to fetch.
    conditions.append(QMAttachment::predicateForAttachmentsMissingFullResolutionData());
    return Predicate::andPredicate(conditions);
}

// Returns copies of photos whose full data is present: all of them when num reaches the total,
// otherwise up to num drawn at random. Excluded entries are not filtered out here.
QList<QMPhoto*> QMBookStats::getPhotosForBook(QMBook* book, qint64 num)
{
    if (!book)
        return {};
    // Every tag is required here, whatever the book's tag rule.
    QList<Predicate> conditions { QMAttachment::predicateForAttachmentsWithFullResolutionData() };
    if (const QList<QMJournal*> journals = book->journals(); !journals.isEmpty())
        conditions.append(QMAttachment::predicateForInAnyJournal(QMBookSelection::identifiersOf(journals)));
    if (const std::optional<QMBookDateSelection> dates = book->bookDateSelection())
        conditions.append(QMBookAttachmentPredicates::predicateForEntryDates(*dates));
    if (const QList<QMTag*> tags = book->tags(); !tags.isEmpty())
        conditions.append(QMAttachment::predicateForHasAllTags(QMBookSelection::identifiersOf(tags)));
    if (const QList<QMTag*> excluded = book->excludeTags(); !excluded.isEmpty())
        conditions.append(QMAttachment::predicateForHasNoneTags(QMBookSelection::identifiersOf(excluded)));

    platform::ManagedObjectContext* context = book->managedObjectContext();
    if (!context)
        return {};
    FetchRequest request;
    request.entityName = QMPhoto::entityName();
    request.predicate = Predicate::andPredicate(conditions);
    const QMResult<qint64> total = context->countForFetchRequest(request);

    // Gives null for an object that is not a photo or whose copy is not one; callers skip those,
    // so the list never holds null.
    const auto copyOf = [](platform::ManagedObject* object) -> QMPhoto* {
        auto* photo = dynamic_cast<QMPhoto*>(object);
        return photo ? dynamic_cast<QMPhoto*>(photo->deepCopyAttachment()) : nullptr;
    };
    QList<QMPhoto*> picked;
    // With 5 matching photos, num 5 or more returns all 5 in fetch order and num 3 goes on to the
    // random draw. A failed count also takes this branch, as there is then no range to draw from.
    if (!total || num >= *total) {
        const auto all = context->executeFetchRequest(request);
        if (!all)
            return {};
        for (platform::ManagedObject* object : all->objects) {
            if (QMPhoto* copy = copyOf(object))
                picked.append(copy);
        }
        return picked;
    }
    for (qint64 i = 0; i < num; ++i) {
        qint64 candidates = *total;
        // The first round can use the total already counted. Later rounds leave out the digests
        // drawn so far and count again, so two photos with the same digest are not both picked.
        if (!picked.isEmpty()) {
            QStringList digests;
            for (QMPhoto* photo : picked) {
                if (!photo->md5().isNull())
                    digests.append(photo->md5());
            }
            QList<Predicate> remaining = conditions;
            remaining.append(!Expression::keyPath(QMAttachmentAttributes::md5()).in(digests));
            request.predicate = Predicate::andPredicate(remaining);
            // The previous round left a limit of 1 and its own offset on the shared request; both
            // must be cleared or they would carry over into this count.
            request.fetchLimit = 0;
            request.fetchOffset = 0;
            const QMResult<qint64> count = context->countForFetchRequest(request);
            candidates = count ? *count : 0;
        }
        // bounded(n) gives 0 to n - 1, so 9 candidates yield an offset from 0 to 8. With none left
        // the offset is 0 and the fetch finds nothing.
        const qint64 offset = candidates > 0 ? qint64(QRandomGenerator::global()->bounded(quint64(candidates))) : 0;
        request.fetchLimit = 1;
        request.fetchOffset = int(offset);
        const auto drawn = context->executeFetchRequest(request);
        // An empty or failed draw adds nothing and the loop goes on, so the result can be shorter
        // than num: 10 photos sharing 2 digests give 2 copies for num 3.
        if (drawn && !drawn->objects.isEmpty()) {
            if (QMPhoto* copy = copyOf(drawn->objects.first()))
                picked.append(copy);
        }
    }
    return picked;
}

// Finds the span of entries the book could draw on. Its date selection and excluded entries are
// left out on purpose of range: only journals and tags narrow it, and all tags are required
// whatever matchAllTags says.
std::pair<QDateTime, QDateTime> QMBookStats::calculateAllEntriesStartAndEndDate(QMBook& book)
{
    QList<Predicate> conditions;
    if (const QList<QMJournal*> journals = book.journals(); !journals.isEmpty())
        conditions.append(QMEntryQueries::predicateForInAnyJournal(journals));
    if (const QList<QMTag*> tags = book.tags(); !tags.isEmpty())
        conditions.append(QMEntryQueries::predicateForHasAllTagsInSet(tags));
    if (const QList<QMTag*> excluded = book.excludeTags(); !excluded.isEmpty())
        conditions.append(QMEntryQueries::predicateForHasNoneTags(excluded));
    FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(Predicate::andPredicate(conditions), false);
    request.resultType = FetchRequestResultType::Dictionaries;
    // Only the date is read, so rows carry that one attribute instead of whole entries.
    request.propertiesToFetch = { QMEntryAttributes::normalizedGMTDate() };

    // Taken once, so that both ends are the same instant when there is no context, no row or a
    // failed fetch.
    const QDateTime now = QMClock::currentDateUtc();
    platform::ManagedObjectContext* context = book.managedObjectContext();
    if (!context)
        return { now, now };
    const auto rows = context->executeFetchRequest(request);
    const auto dateOf = [&](const QVariantMap& row) {
        const QVariant date = row.value(QMEntryAttributes::normalizedGMTDate());
        // A row whose value is missing or not a date counts as now.
        return date.metaType() == QMetaType::fromType<QDateTime>() ? date.toDateTime() : now;
    };
    if (!rows || rows->dictionaries.isEmpty())
        return { now, now };
    // The ends are simply the first and last rows, so the result depends on the sort order that
    // fetchRequestWithPredicate sets. A single row gives the same date twice.
    return { dateOf(rows->dictionaries.first()), dateOf(rows->dictionaries.last()) };
}
