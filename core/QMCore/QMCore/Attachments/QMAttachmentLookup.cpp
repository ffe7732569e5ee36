#include "QMCore/Attachments/QMAttachmentLookup.h"

#include "QMCore/Editor/QMMomentURL.h"
#include "QMCore/Logging/QMLog.h"

#include "_QMAttachment.h"
#include "_QMEntry.h"

#include "platform/objectstore/predicate/Expression.h"

using platform::Expression;
using platform::ManagedObject;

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

ManagedObject* existingObjectWithMomentURL(platform::ManagedObjectContext& context, const QUrl& momentURL)
{
    return existingAttachmentWithIdentifier(context, momentID(momentURL), momentType(momentURL));
}

ManagedObject* existingAttachmentWithIdentifier(platform::ManagedObjectContext& context, const QString& identifier,
                                                const QString& type, const std::optional<QString>& entryID)
{
    const QString entityName = attachmentEntityNameForType(type);
    if (entityName.isEmpty())
        return nullptr;
    platform::FetchRequest request;
    request.entityName = entityName;
    platform::Predicate predicate =
        Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(Expression::constant(identifier));
    if (entryID)
        predicate = predicate &&
            Expression::keyPath(QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::uuid())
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
    if (matches.size() > 1) {
        QMLogWarn("Found multiple attachments (%lu) for objectID (%@) with entryID (%@).",
                  qulonglong(matches.size()), identifier, entryID.value_or(QStringLiteral("(null)")));
        for (ManagedObject* match : matches) {
            if (match->isInserted())
                return match;
        }
    }
    return matches.first();
}
