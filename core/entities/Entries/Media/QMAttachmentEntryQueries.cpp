// Attachment questions that go through the attachment's entry: the
// attachments of a journal's entries, photos in their entries' order, the
// attachment of an identifier within one entry, a photo thumbnail import
// that marks its entry changed, and an entry's first photo in the image
// cache.
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"

#include "_QMAttachment.h"
#include "_QMEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::ManagedObject;

platform::FetchRequest QMAttachment::fetchRequestForJournal(QMJournal* journal)
{
    platform::FetchRequest request = fetchRequest();
    const QString keyPath = QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryRelationships::journal();
    if (journal)
        request.predicate = Expression::keyPath(keyPath).equalTo(journal->objectID());
    else
        request.predicate = Expression::keyPath(keyPath).equalTo(QVariant());
    return request;
}

// Only the entry's creation date follows newestFirst; orderInEntry stays ascending, so photos keep
// their order within an entry. With an older entry A holding photos 0 and 1 and a newer entry B
// holding photo 0, newestFirst gives B0, A0, A1. Photos of entries with equal creation dates are
// ordered by orderInEntry alone and may interleave. No predicate means all photos.
platform::FetchRequest QMPhoto::fetchRequestForPredicate(
    const std::optional<platform::Predicate>& predicate, bool newestFirst)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicate;
    request.sortDescriptors
        = { { QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::creationDate(), !newestFirst },
              { QMAttachmentAttributes::orderInEntry(), true } };
    return request;
}

// The type selects the entity to fetch, so an attachment of another kind with the same identifier
// is not found. A type without an entity name returns null before any fetch. Without entryID the
// search covers attachments of every entry.
ManagedObject* existingAttachmentWithIdentifier(platform::ManagedObjectContext& context, const QString& identifier,
    const QString& type, const std::optional<QString>& entryID)
{
    const QString entityName = attachmentEntityNameForType(type);
    if (entityName.isEmpty())
        return nullptr;
    platform::FetchRequest request;
    request.entityName = entityName;
    platform::Predicate predicate
        = Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(Expression::constant(identifier));
    if (entryID)
        predicate = predicate
            && Expression::keyPath(QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::uuid())
                   .equalTo(Expression::constant(*entryID));
    request.predicate = predicate;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("Unable to fetch attachments with identifier %@: %@", identifier, fetched.error().description());
        return nullptr;
    }
    const QList<ManagedObject*>& matches = fetched->objects;
    if (matches.isEmpty())
        return nullptr;
    // Identifiers are not assumed unique. Among several matches an inserted one, which this
    // context has not saved yet, is preferred; otherwise the first fetched is taken, and the
    // request sets no order for it.
    if (matches.size() > 1) {
        QMLogWarn("Found multiple attachments (%lu) for objectID (%@) with entryID (%@).", qulonglong(matches.size()),
            identifier, entryID.value_or(QStringLiteral("(null)")));
        for (ManagedObject* match : matches) {
            if (match->isInserted())
                return match;
        }
    }
    return matches.first();
}

// The file is written before any attribute is set. If writing fails, the error is returned and
// md5, the size and hasThumbnailData keep their old values, so the record does not announce a
// thumbnail that was not stored.
QMStatus QMPhotoThumbnail::importThumbnailData(const QByteArray& jpeg, const QString& md5, QSize size)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const QUrl url = context ? thumbnailURLForMD5(md5, *context) : QUrl();
    if (const QMStatus written = QMWriteDigestNamedFile(url, jpeg); !written) {
        QMLogError("Failed to write thumbnail %@ to %@: %@", md5, url.toLocalFile(), written.error().description());
        return written;
    }
    setMd5(md5);
    setWidthValue(size.width());
    setHeightValue(size.height());
    setHasThumbnailDataValue(true);
    // The test in QMAttachment::willSave() looks at the attachment's own changed keys, not at the
    // thumbnail's, so the entry is marked here directly. Contexts marked as making automated
    // changes skip this, as they do there. A thumbnail without an attachment, or whose attachment
    // has no entry, still keeps its new values.
    if (!makesAutomatedChanges(*context)) {
        if (QMAttachment* owner = attachment(); owner && owner->entry())
            owner->entry()->updateChangeID();
    }
    return {};
}

QImage QMImageCache::imageForEntry(QMEntry* entry, const QMCacheImageType& imageType)
{
    // A missing entry gives a null QImage, the same kind of value as any picture that is not
    // there, so callers test isNull().
    if (!entry)
        return {};
    return imageForAttachment(entry->firstPhoto(), imageType);
}
