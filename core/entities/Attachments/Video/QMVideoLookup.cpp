// Finding stored videos.

#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

QMVideo* QMVideo::existingVideoNeedingDataWithLocalIdentifier(
    const QString& localIdentifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicateForAttachmentsNeedingDataWithLocalIdentifier(localIdentifier);
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    // A failed fetch and a fetch without matches look the same to the caller: both give null.
    if (!fetched)
        return nullptr;
    const QList<QMVideo*> videos = objectsAs<QMVideo>(fetched->objects);
    if (videos.isEmpty())
        return nullptr;
    // An unsaved video is the one an import in progress is filling.
    for (QMVideo* video : videos) {
        if (video->isInserted())
            return video;
    }
    // With no unsaved match, the first fetched video is taken. No sort order is set here, so don't
    // rely on which of several duplicates that is.
    return videos.first();
}

platform::FetchRequest QMVideo::fetchRequestForAllUsedVideos()
{
    platform::FetchRequest request = fetchRequest();
    // The empty QVariant stands for null, so this keeps the videos whose entry relationship is
    // set.
    request.predicate = Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(QVariant());
    return request;
}
