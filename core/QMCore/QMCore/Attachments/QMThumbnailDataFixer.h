#pragma once
// Generates the thumbnails attachments are missing.
//
// Stand-in until the media subsystem is built: the work is queued on the
// context as the real one is, and generates nothing yet.

#include "platform/objectstore/context/ManagedObjectContext.h"

class QMThumbnailDataFixer {
public:
    // Works asynchronously on `context`'s queue; `context` must outlive it.
    static void generateMissingThumbnailsIn(platform::ManagedObjectContext& context);
};
