#pragma once
// Generates the thumbnails attachments are missing.
//
// Stand-in until the media subsystem is built: the work is queued on the
// context as the real one is, and generates nothing yet.

#include "platform/objectstore/context/ManagedObjectContext.h"

class QMAttachment;

class QMThumbnailDataFixer {
public:
    // Works asynchronously on `context`'s queue; `context` must outlive it.
    static void generateMissingThumbnailsIn(platform::ManagedObjectContext& context);
    // The same for one attachment, on the caller's thread (its context's queue).
    static void generateMissingThumbnail(QMAttachment& attachment);
};
