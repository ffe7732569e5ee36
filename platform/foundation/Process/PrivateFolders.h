#pragma once
// The folders the system makes for itself, and what is in them, are the
// user's alone. Below the cache and state roots (Container.h) lie the
// entries' words (the search index, thumbnails) and their texts (logs):
// every folder made there is 0700, and tightenPrivateFolders(), run once at
// each program's start, takes group and other permissions off what an
// earlier version left there.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

// mkdir -p: every folder it makes is 0700 (whatever the umask); existing
// ones keep their mode.
PLATFORM_FOUNDATION_EXPORT QMStatus makePrivateFolder(const QString& path);

// Every folder below the cache and state roots (the roots too) becomes
// 0700 at most and every file 0600 at most; symbolic links are left alone.
// Once per process; what cannot be changed (a file another process removes
// meanwhile) is skipped.
PLATFORM_FOUNDATION_EXPORT void tightenPrivateFolders();

// `root` and every folder below it become 0700 at most; files and symbolic
// links (and what lies behind them) are left as they are. A missing root
// changes nothing. For the folders beside the store, which hold the media.
PLATFORM_FOUNDATION_EXPORT void tightenPrivateFolderTree(const QString& root);

} // namespace platform
