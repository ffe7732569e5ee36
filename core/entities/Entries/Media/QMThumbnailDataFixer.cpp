// Generating missing thumbnails for media whose file is present and whose thumbnail has no data.
#include "core/entities/Attachments/Photos/QMThumbnailDataFixer.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreWork.h"

#include <QFile>

#include <typeinfo>

using platform::Expression;

namespace {

// Media whose file is present and whose thumbnail is missing or has no
// data (an unset flag counts as none).
platform::Predicate missingThumbnailPredicate()
{
    const QString thumbnailData
        = QMAttachmentRelationships::thumbnail() + QLatin1Char('.') + QMPhotoThumbnailAttributes::hasThumbnailData();
    return Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true)
        && (Expression::keyPath(QMAttachmentRelationships::thumbnail()).equalTo(QVariant())
            || Expression::keyPath(thumbnailData).equalTo(false)
            || Expression::keyPath(thumbnailData).equalTo(QVariant()));
}

QString entryUUIDForLog(QMAttachment& attachment)
{
    QMEntry* entry = attachment.entry();
    return entry && !entry->uuid().isNull() ? entry->uuid() : QStringLiteral("(null)");
}

void generateThumbnailForPhoto(QMPhoto& photo)
{
    if (QMPhotoThumbnail* current = photo.thumbnail(); current && current->hasThumbnailDataValue())
        return;
    const QUrl url = photo.dataURL();
    if (url.isEmpty())
        return;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    platform::ManagedObjectContext* context = photo.managedObjectContext();
    if (!context || !photo.entry())
        return;
    photo.setThumbnail(QMPhotoThumbnail::thumbnailWithPhotoData(bytes, *context));
    QMLogInfo("%@", QStringLiteral("Generated thumbnail for entry ") + entryUUIDForLog(photo));
}

void generateThumbnailForVideo(QMVideo& video)
{
    platform::ManagedObjectContext* context = video.managedObjectContext();
    if (!context)
        return;
    // The cover is made on the generator's threads: the end waits for it too.
    video.generateThumbnailIfNeeded([video = &video, weakContext = context->weakRef(), hold = QMStoreWork::hold()] {
        const auto lock = weakContext.lock();
        if (!lock)
            return;
        platform::ManagedObjectContext* context = lock.get();
        // Reported from the cover generator's queue when no cover was made.
        context->perform([video, context, hold] {
            if (!context->registeredObjects().contains(video))
                return;
            saveIfPossible(*context);
            QMLogInfo("%@", QStringLiteral("Generated video thumbnail for entry ") + entryUUIDForLog(*video));
        });
    });
}

template <typename Kind> void generateMissingThumbnailsOfKind(platform::ManagedObjectContext& context)
{
    // The process ends: what is left is made at the next start.
    if (QMStoreWork::ending())
        return;
    platform::FetchRequest request = Kind::fetchRequest();
    request.predicate = missingThumbnailPredicate();
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("%@",
            QStringLiteral("Error fetching attachment with missing thumbnail data. Error: ")
                + fetched.error().localizedDescription());
    } else if (const QList<Kind*> attachments = objectsAs<Kind>(fetched->objects); !attachments.isEmpty()) {
        QMLogInfo("%@", QStringLiteral("Generating %1 missing attachment thumbnails.").arg(attachments.size()));
        for (Kind* attachment : attachments) {
            if (QMStoreWork::ending())
                break;
            QMThumbnailDataFixer::generateMissingThumbnail(*attachment);
        }
    }
    saveIfPossible(context);
}

} // namespace

void QMThumbnailDataFixer::generateMissingThumbnailsIn(platform::ManagedObjectContext& context)
{
    // Each pass holds the store's work from now until it has run (or was
    // dropped with its context), so the program's end waits for it before
    // exit destroys the names and models it reads.
    context.perform([&context, hold = QMStoreWork::hold()] { generateMissingThumbnailsOfKind<QMPhoto>(context); });
    context.perform([&context, hold = QMStoreWork::hold()] { generateMissingThumbnailsOfKind<QMVideo>(context); });
}

void QMThumbnailDataFixer::generateMissingThumbnail(QMAttachment& attachment)
{
    QMEntry* entry = attachment.entry();
    if (!entry || !entry->creatorIsCurrentUser())
        return;
    if (auto* photo = dynamic_cast<QMPhoto*>(&attachment))
        generateThumbnailForPhoto(*photo);
    else if (auto* video = dynamic_cast<QMVideo*>(&attachment))
        generateThumbnailForVideo(*video);
    else if (!dynamic_cast<QMAudio*>(&attachment))
        QMLogWarn("%@",
            QStringLiteral("Found an unexpected attachment type: ") + QString::fromLatin1(typeid(attachment).name()));
}
