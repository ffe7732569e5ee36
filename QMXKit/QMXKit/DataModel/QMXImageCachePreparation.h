#pragma once
// Placeholder for the preparation of the shared image cache that every store
// bootstrap runs. The image cache does not exist yet: this prepares nothing.
// The image-cache work replaces the body with the creation of the shared
// cache over QuillmarkConfig::imageCacheDirectoryURL(), installed as the
// shared image cache.

void QMXPrepareSharedImageCache();
