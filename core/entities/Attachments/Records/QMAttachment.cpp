// The abstract attachment record: moment types and URLs, entity names per type, deep copies and
// lookups of existing attachments.
#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

// Addresses attachments by moment URL, copies them within their context and finds stored ones by
// identifier. The base momentType() is empty, and momentURL() calls it virtually, so the concrete
// kind decides the type in the URL. The typed lookups at the end hand their own entityName() to
// existingAttachmentOfEntity() and narrow its result with a cast, so predicate, fetch limit and
// error logging stay in one place.
QString QMAttachment::momentType()
{
    return {};
}

QUrl QMAttachment::momentURL()
{
    const QString id = identifier();
    return momentURLWithIdentifier(id.isEmpty() ? QStringLiteral("(missing)") : id, momentType());
}

// The match is exact and case-sensitive: "image" gives "Photo", while "Image" gives an empty
// string, which a caller has to check before using it as an entity name.
QString QMAttachment::entityNameForMomentType(const QString& momentType)
{
    if (momentType == QLatin1String("image"))
        return QStringLiteral("Photo");
    if (momentType == QLatin1String("audio"))
        return QStringLiteral("Audio");
    if (momentType == QLatin1String("video"))
        return QStringLiteral("Video");
    if (momentType == QLatin1String("pdfAttachment"))
        return QStringLiteral("PDFAttachment");
    return {};
}

QMAttachment* QMAttachment::deepCopyAttachment()
{
    auto* copy = dynamic_cast<QMAttachment*>(attachedCopy(*this));
    if (!copy)
        return nullptr;
    // Lookups by identifier return a single record, so a copy sharing its source's identifier
    // could be returned in its place.
    copy->generateNewIdentifier();
    // Place and thumbnail become records of their own; if they were shared, editing the place of
    // one attachment would change the other's too.
    if (QMLocation* place = location())
        copy->setLocation(dynamic_cast<QMLocation*>(attachedCopy(*place)));
    if (QMPhotoThumbnail* thumb = thumbnail())
        copy->setThumbnail(dynamic_cast<QMPhotoThumbnail*>(attachedCopy(*thumb)));
    return copy;
}

QMAttachment* QMAttachment::existingAttachmentOfEntity(
    const QString& entityName, const QString& identifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request;
    request.entityName = entityName;
    request.predicate = Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(identifier);
    // One match is enough. No sort order is set, so callers must not rely on which record comes
    // back when identifiers are duplicated.
    request.fetchLimit = 1;
    const auto result = context.executeFetchRequest(request);
    // A failed fetch and an unknown identifier both give null; only the log tells them apart.
    if (!result) {
        QMLogError("Failed to fetch %@ with identifier %@: %@", entityName, identifier, result.error());
        return nullptr;
    }
    return result->objects.isEmpty() ? nullptr : dynamic_cast<QMAttachment*>(result->objects.first());
}

// The cast passes a null result through, so null again means no match or a failed fetch.
QMPhoto* QMPhoto::existingPhotoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context)
{
    return dynamic_cast<QMPhoto*>(existingAttachmentOfEntity(entityName(), identifier, context));
}

QMAudio* QMAudio::existingAudioWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context)
{
    return dynamic_cast<QMAudio*>(existingAttachmentOfEntity(entityName(), identifier, context));
}

QMVideo* QMVideo::existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context)
{
    return dynamic_cast<QMVideo*>(existingAttachmentOfEntity(entityName(), identifier, context));
}

QMPDFAttachment* QMPDFAttachment::existingPDFAttachmentWithIdentifier(
    const QString& identifier, platform::ManagedObjectContext& context)
{
    return dynamic_cast<QMPDFAttachment*>(existingAttachmentOfEntity(entityName(), identifier, context));
}
