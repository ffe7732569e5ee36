#pragma once
// A generated benchmark store cached in the build tree: its folder is
// cleared and made again unless an earlier run finished writing it (the
// ".ready" marker beside the file), so a run cut short never leaves a half
// store that later runs would measure.

#include <QString>

namespace benchcache {

struct CachedStoreFile {
    QString file;
    // Whether a finished store is there already.
    bool cached = false;
};

// `cacheDirectory`/`folder`/`fileName`; the folder emptied when not cached.
CachedStoreFile cachedStoreFile(const QString& cacheDirectory, const QString& folder, const QString& fileName);

// Marks the store written, for later runs.
void markCachedStoreReady(const CachedStoreFile& store);

// Prints the failure with the program's name and exits.
[[noreturn]] void benchStoreFailure(const QString& message);

} // namespace benchcache
