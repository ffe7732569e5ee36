#include "QMCore/Attachments/QMThumbnailDataFixer.h"

void QMThumbnailDataFixer::generateMissingThumbnailsIn(platform::ManagedObjectContext& context)
{
    // Nothing to generate until thumbnails are made from attachment files.
    context.perform([] {});
}

void QMThumbnailDataFixer::generateMissingThumbnail(QMAttachment&)
{
}
