// Predicates and fetch requests over photos.

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

using platform::Expression;
using platform::Predicate;

namespace {

Expression photoKey(const QString& path)
{
    return Expression::keyPath(path);
}

// Null pointers are skipped, so the result can be shorter than the input.
template <class T> QList<platform::ManagedObjectID> photoPredicateObjectIDs(const QList<T*>& objects)
{
    QList<platform::ManagedObjectID> ids;
    for (T* object : objects) {
        // The qualified call picks the base class's objectID() even if T declares a member of the
        // same name.
        if (object)
            ids.append(object->platform::ManagedObject::objectID());
    }
    return ids;
}

// An absent list and an empty one mean opposite things: std::nullopt puts no limit on the journal,
// while an empty list matches nothing. In both remaining cases the photo must belong to an entry
// and its sketch flag must equal the argument.
Predicate inJournalsWithSketchFlag(const std::optional<QList<QMJournal*>>& journals, bool sketches)
{
    const QString entry = QMAttachmentRelationships::entry();
    const Predicate kind
        = photoKey(entry).notEqualTo(QVariant()) && photoKey(QMPhotoAttributes::isSketch()).equalTo(sketches);
    if (!journals)
        return kind;
    if (journals->isEmpty())
        return Predicate::falsePredicate();
    return photoKey(entry + QLatin1Char('.') + QMEntryRelationships::journal()).in(photoPredicateObjectIDs(*journals))
        && kind;
}

} // namespace

Predicate QMPhoto::predicateForInAnyJournalExcludingDrawings(const std::optional<QList<QMJournal*>>& journals)
{
    return inJournalsWithSketchFlag(journals, false);
}

Predicate QMPhoto::predicateForInAnyJournalDrawingsOnly(const std::optional<QList<QMJournal*>>& journals)
{
    return inJournalsWithSketchFlag(journals, true);
}

// Tests the creation date of the photo's entry, not the photo's own date. The range includes start
// and excludes end: with 1 March 00:00 and 1 April 00:00, an entry created at exactly 1 April
// 00:00 is left out, so adjoining ranges share no photo.
Predicate QMPhoto::predicateForBetweenStartDate(const QDateTime& start, const QDateTime& end)
{
    const QString created = QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::creationDate();
    QList<Predicate> parts;
    // An invalid date or the distant past leaves this side open, as an invalid date or the distant
    // future does for the end.
    if (start.isValid() && start != QMDistantPast())
        parts.append(photoKey(created).greaterThanOrEqualTo(Expression::constant(start)));
    if (end.isValid() && end != QMDistantFuture())
        parts.append(photoKey(created).lessThan(Expression::constant(end)));
    // With both sides open there is no test on the entry at all, so photos without an entry match
    // too.
    if (parts.isEmpty())
        return Predicate::truePredicate();
    return Predicate::andPredicate(parts);
}

Predicate QMPhoto::predicateForExcludedEntries(const QList<QMEntry*>& entries)
{
    return !photoKey(QMAttachmentRelationships::entry()).in(photoPredicateObjectIDs(entries));
}

// Goes by the stored flag; the disk is not looked at.
Predicate QMPhoto::predicateForPhotosWithFullResolutionData()
{
    return photoKey(QMAttachmentAttributes::hasData()).equalTo(true);
}

// A flag that was never set counts as missing, like false. Unlike the predicate in
// QMThumbnailDataFixer, this one does not ask whether the photo's full data is present.
Predicate QMPhoto::predicateForPhotosMissingThumbnailData()
{
    const QString path
        = QMAttachmentRelationships::thumbnail() + QLatin1Char('.') + QMPhotoThumbnailAttributes::hasThumbnailData();
    return photoKey(path).equalTo(false) || photoKey(path).equalTo(QVariant());
}

// Takes an unset flag as well as false, so it matches more than
// fetchRequestForAllPhotosWithoutData(), which takes false alone.
Predicate QMPhoto::predicateForPhotosMissingFullResolutionData()
{
    const QString key = QMAttachmentAttributes::hasData();
    return photoKey(key).equalTo(false) || photoKey(key).equalTo(QVariant());
}

// Unused means no entry and neither cover of a book. fetchRequestForAllUsedPhotos() is the exact
// opposite, so a further relationship that keeps a photo in use has to be added to both, or a
// photo could be listed as used and unused at once.
platform::FetchRequest QMPhoto::fetchRequestForAllUnusedPhotos()
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = photoKey(QMAttachmentRelationships::entry()).equalTo(QVariant())
        && photoKey(QMPhotoRelationships::bookFrontCover()).equalTo(QVariant())
        && photoKey(QMPhotoRelationships::bookBackCover()).equalTo(QVariant());
    return request;
}

platform::FetchRequest QMPhoto::fetchRequestForAllUsedPhotos()
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = photoKey(QMAttachmentRelationships::entry()).notEqualTo(QVariant())
        || photoKey(QMPhotoRelationships::bookFrontCover()).notEqualTo(QVariant())
        || photoKey(QMPhotoRelationships::bookBackCover()).notEqualTo(QVariant());
    return request;
}

platform::FetchRequest QMPhoto::fetchRequestForAllPhotosWithoutData()
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = photoKey(QMAttachmentAttributes::hasData()).equalTo(false);
    return request;
}
