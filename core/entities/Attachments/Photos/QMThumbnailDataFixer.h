#pragma once
// Makes the thumbnails that photos and videos of the current user's entries
// lack although their media file is present.

#include "qmcoreentities_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

class QMAttachment;

class QMCOREENTITIES_EXPORT QMThumbnailDataFixer {
public:
    // Queues two passes on `context`'s queue and returns at once: photos
    // with data and no thumbnail data, then such videos; each pass saves the
    // context. `context` must outlive them. Each holds the process's store
    // work (QMStoreWork.h) from the call until it has run, as do the video
    // covers it asks for: the end of that work waits for them and stops
    // them between two attachments; the next opening makes the rest.
    static void generateMissingThumbnailsIn(platform::ManagedObjectContext& context);
    // The same for one attachment, on the caller's thread (its context's
    // queue). A video's thumbnail arrives later and is saved then; audio and
    // PDF documents are left alone.
    static void generateMissingThumbnail(QMAttachment& attachment);
};
