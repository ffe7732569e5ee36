// Installing the shared image cache over the configured image-cache folder with the kit's data
// source.
#include "QMXKit/DataModel/QMXImageCachePreparation.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"

void QMXPrepareSharedImageCache()
{
    std::shared_ptr<QMImageCache> cache
        = QMImageCache::create(QuillmarkConfig::sharedConfig().imageCacheDirectoryURL());
    cache->setDatasource(std::make_shared<QMXImageCacheDatasource>());
    QMImageCache::setSharedImageCache(std::move(cache));
}
