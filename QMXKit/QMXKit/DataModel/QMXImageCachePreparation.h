#pragma once
// The shared image cache each program's composition installs: a cache over
// QuillmarkConfig's image-cache folder with the platform's default number
// of concurrent reads and the kit's data source.

#include "qmxkitbase_export.h"

QMXKITBASE_TESTING_EXPORT void QMXPrepareSharedImageCache();
