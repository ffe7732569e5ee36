// Predicates over attachments of every kind.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMPredicateRelationship.h"

using platform::Expression;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Builds the conditions that fetches over attachments use: whether the file data is held, the kind
// of media, and the journal, tags or identity of the owning entry. Nothing is fetched here; each
// method returns a Predicate for the caller to run or to combine with others. Conditions on the
// entry itself are reached through a dotted key path, the entry relationship followed by the
// entry's own key, which this helper joins for the journal and tag predicates.
QString attachmentEntryPath(const QString& key)
{
    return QMAttachmentRelationships::entry() + QLatin1Char('.') + key;
}

} // namespace

platform::Predicate QMAttachment::predicateForAttachmentsMissingFullResolutionData()
{
    // The flag has two states that mean no data, false and never set, so both are matched. Testing
    // for false alone would pass over records whose flag was never written.
    const QString key = QMAttachmentAttributes::hasData();
    return Expression::keyPath(key).equalTo(false) || Expression::keyPath(key).equalTo(QVariant());
}

platform::Predicate QMAttachment::predicateForAttachmentsNeedingDataWithLocalIdentifier(const QString& localIdentifier)
{
    return Expression::keyPath(QMAttachmentAttributes::appleLocalIdentifier()).equalTo(localIdentifier)
        && predicateForAttachmentsMissingFullResolutionData();
}

platform::Predicate QMAttachment::predicateForPhotoOrVideo()
{
    // Names the two accepted kinds, so an attachment of some further kind fails here although it
    // passes predicateForVisualMedia, which only rules out audio.
    const QString key = QMAttachmentAttributes::qm_entityName();
    return Expression::keyPath(key).equalTo(QMPhoto::entityName())
        || Expression::keyPath(key).equalTo(QMVideo::entityName());
}

Predicate QMAttachment::predicateForVisualMedia()
{
    return Expression::keyPath(QMAttachmentAttributes::qm_entityName()).notEqualTo(QMAudio::entityName());
}

Predicate QMAttachment::predicateForAttachmentsWithFullResolutionData()
{
    return Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
}

Predicate QMAttachment::predicateForMissingMD5()
{
    // Matches an md5 that is null; a stored checksum of whatever content does not match.
    return Expression::keyPath(QMAttachmentAttributes::md5()).equalTo(QVariant());
}

Predicate QMAttachment::predicateForInAnyJournal(const std::optional<QList<ManagedObjectID>>& journals)
{
    // Three cases follow. No list means no journal filter, so every attachment with an entry
    // matches; an empty list means no journal is allowed, so nothing matches; otherwise the
    // entry's journal must be in the list.
    const Predicate hasEntry = Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(nullptr);
    if (!journals)
        return hasEntry;
    if (journals->isEmpty())
        return Predicate::falsePredicate();
    return Expression::keyPath(attachmentEntryPath(QMEntryRelationships::journal())).in(*journals) && hasEntry;
}

Predicate QMAttachment::predicateForEntryPredicate(const Predicate& entryPredicate)
{
    // The condition is written against entries; the prefix makes its keys start from the
    // attachment's entry, so it can run over attachments.
    return predicateForRelationshipWithPrefix(entryPredicate, QMAttachmentRelationships::entry());
}

Predicate QMAttachment::predicateForHasAllTags(const QList<ManagedObjectID>& tags)
{
    QList<Predicate> each;
    // One clause per tag, joined by AND, because a single "any tag in the list" is satisfied by
    // one hit. For tags A and B, an entry tagged only A passes predicateForHasAnyTagInSet but
    // fails here.
    for (const ManagedObjectID& tag : tags)
        each.append(Expression::keyPath(attachmentEntryPath(QMEntryRelationships::tags())).any().equalTo(tag));
    return Predicate::andPredicate(each);
}

Predicate QMAttachment::predicateForHasAnyTagInSet(const QList<ManagedObjectID>& tags)
{
    return Expression::keyPath(attachmentEntryPath(QMEntryRelationships::tags())).any().in(tags);
}

Predicate QMAttachment::predicateForHasNoneTags(const QList<ManagedObjectID>& tags)
{
    QList<Predicate> each;
    for (const ManagedObjectID& tag : tags) {
        // Counts the entry's tags equal to this one and requires zero. "Any tag differs from A"
        // would not do: an entry tagged A and B would pass it because of B.
        const Predicate isTag = Expression::variable(QStringLiteral("t")).equalTo(tag);
        each.append(Expression::subquery(
            Expression::keyPath(attachmentEntryPath(QMEntryRelationships::tags())), QStringLiteral("t"), isTag)
                        .count()
                        .equalTo(0));
    }
    return Predicate::andPredicate(each);
}

Predicate QMAttachment::predicateForExcludedEntries(const QList<ManagedObjectID>& entries)
{
    // An empty list excludes no entry.
    return !Expression::keyPath(QMAttachmentRelationships::entry()).in(entries);
}
