// How many photos, videos and PDFs of entries already show a photo-library
// picture: the photo pickers mark those pictures as added.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "_QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::Predicate;

namespace {

// Counts stored visual attachments that come from a given picture, recognised either by its
// photo-library identifier or by its exact date. Both public methods turn away an unusable key and
// then pass their one condition here, where the shared limits are added: not audio, attached to an
// entry and, on request, not in a trash journal. Only a count is asked of the context, so no
// attachments are loaded. A failed count reads as 0, the same as no match.
qint64 countVisualMedia(const Predicate& condition, bool excludeTrashed, platform::ManagedObjectContext& context)
{
    Predicate predicate = QMAttachment::predicateForVisualMedia() && condition
        && Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(nullptr);
    if (excludeTrashed) {
        // An unset flag is no Trash.
        const QString trashKey = QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryRelationships::journal()
            + QLatin1Char('.') + QMJournalAttributes::isTrashJournal();
        predicate = predicate
            && (Expression::keyPath(trashKey).notEqualTo(true) || Expression::keyPath(trashKey).equalTo(QVariant()));
    }
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = predicate;
    const QMResult<qint64> count = context.countForFetchRequest(request);
    return count.ok() ? *count : 0;
}

} // namespace

qint64 QMAttachment::countOfVisualMediaMatchingLocalIdentifier(
    const QString& localIdentifier, bool excludeTrashed, platform::ManagedObjectContext& context)
{
    // An empty identifier names no picture, so the answer is 0 without a fetch.
    if (localIdentifier.isEmpty())
        return 0;
    return countVisualMedia(
        Expression::keyPath(QMAttachmentAttributes::appleLocalIdentifier()).equalTo(localIdentifier), excludeTrashed,
        context);
}

qint64 QMAttachment::countOfVisualMedia(
    const QDateTime& creationDate, platform::ManagedObjectContext& context, bool excludeTrashed)
{
    if (!creationDate.isValid())
        return 0;
    // The date must be equal, not merely close, and nothing else about the picture is compared:
    // two pictures with the same date are counted together.
    return countVisualMedia(
        Expression::keyPath(QMAttachmentAttributes::date()).equalTo(creationDate), excludeTrashed, context);
}
