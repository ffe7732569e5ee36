#pragma once
// Reading the folder of a photo library: which files are assets and what
// each holds. One scan per folder is kept for the process, so a file is read
// again only when its size or time changed, and a fetch can reuse the scan
// while no folder below the library changed. Internal to the library.

#include "platform/photos/PhotoAsset.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform::photoscan {

// The asset of one file, without its identifier; none for other files.
std::optional<PhotoAsset> assetForFile(const QString& path);

// Oldest first: assets without a date first, then by date, then by path.
bool assetComesFirst(const PhotoAsset& a, const PhotoAsset& b);

// Every asset file below `folder` (identifiers not set), read afresh where
// the file changed since the process last scanned it.
QList<PhotoAsset> scanFolder(const QString& folder);

// Sorted assets with each one's creation instant in milliseconds since the
// epoch (kNoInstant without a date), so date bounds are found without
// converting local times again: a local time's conversion reads the zone
// rules each time.
struct DatedAssets {
    QList<PhotoAsset> assets;
    std::shared_ptr<const std::vector<qint64>> instants;
};
inline constexpr qint64 kNoInstant = std::numeric_limits<qint64>::min();
DatedAssets datedAssets(QList<PhotoAsset> sortedAssets);

// The assets of the last scan of `folder` with identifiers from `indexPath`,
// sorted, when that scan was of the same index and no folder below the
// library changed since; none otherwise.
std::optional<DatedAssets> reusableAssets(const QString& folder, const QString& indexPath);
// Keeps `assets` (identified and sorted) as the last scan of `folder`.
void keepAssets(const QString& folder, const QString& indexPath, const DatedAssets& assets);

} // namespace platform::photoscan
