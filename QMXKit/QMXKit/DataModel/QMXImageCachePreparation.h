#pragma once
// The shared image cache every store bootstrap installs: a cache over
// QuillmarkConfig's image-cache folder with the platform's default number
// of concurrent reads and the kit's data source.

void QMXPrepareSharedImageCache();
