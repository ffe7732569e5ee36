// Fetching attachments by moment URL or by identifier.
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"

#include "_QMAttachment.h"

#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::ManagedObject;

// The comparison is exact and case-sensitive, and entity names differ from type names: "image"
// gives "Photo", while "Image" gives an empty string.
QString attachmentEntityNameForType(const QString& type)
{
    if (type == QMAttachmentTypeImage)
        return QStringLiteral("Photo");
    if (type == QMAttachmentTypeAudio)
        return QStringLiteral("Audio");
    if (type == QMAttachmentTypeVideo)
        return QStringLiteral("Video");
    if (type == QMAttachmentTypePDF)
        return QStringLiteral("PDFAttachment");
    return {};
}

// Passes no entry identifier, so the search isn't limited to one entry. enumerateAttachments()
// relies on this for its second lookup.
ManagedObject* existingObjectWithMomentURL(platform::ManagedObjectContext& context, const QUrl& momentURL)
{
    return existingAttachmentWithIdentifier(context, momentID(momentURL), momentType(momentURL));
}
