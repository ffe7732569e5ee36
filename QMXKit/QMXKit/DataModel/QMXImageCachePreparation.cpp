#include "QMXKit/DataModel/QMXImageCachePreparation.h"

void QMXPrepareSharedImageCache()
{
    // Nothing to prepare until the image cache exists.
}
