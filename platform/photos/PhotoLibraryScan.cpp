// Scanning a photo library's folder for assets, kept per folder and read again only for changed
// files.
#include "platform/photos/PhotoLibraryScan.h"

#include "platform/av/AVEngine.h"
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/images/ImageSource.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <sys/stat.h>

namespace platform::photoscan {

namespace {

// Turns a folder tree into assets and remembers the outcome per folder for the life of the
// process. scanFolder() walks the tree and reads a file's metadata only if its stamp differs from
// the remembered one; the caller then adds identifiers, sorts, and stores the finished list with
// keepAssets(). reusableAssets() returns that list as long as the stamps of all walked folders
// still match. The cache is shared by all threads under one mutex, which is held for copying in
// and out but not while files are read.
bool isVideoFileName(const QString& path)
{
    static const QStringList extensions { QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
        QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("3gp") };
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

// Not every file system records a birth time; the modification time stands in where it is missing.
std::optional<QDateTime> fileTimeOf(const QFileInfo& info)
{
    QDateTime time = info.birthTime();
    if (!time.isValid())
        time = info.lastModified();
    return time.isValid() ? std::optional(time) : std::nullopt;
}

std::optional<PhotoAssetLocation> gpsLocationOf(const QVariantMap& properties)
{
    const QVariantMap gps = properties.value(imagekeys::GPS).toMap();
    // Half a position is of no use, so both coordinates must be present.
    if (!gps.contains(imagekeys::Latitude) || !gps.contains(imagekeys::Longitude))
        return std::nullopt;
    PhotoAssetLocation location;
    location.latitude = gps.value(imagekeys::Latitude).toDouble();
    location.longitude = gps.value(imagekeys::Longitude).toDouble();
    // The metadata holds sizes without a sign and a separate letter for the hemisphere: 33.9 with
    // "S" becomes -33.9. A missing letter leaves the value positive, as for north and east.
    if (gps.value(imagekeys::LatitudeRef).toString() == QLatin1String("S"))
        location.latitude = -location.latitude;
    if (gps.value(imagekeys::LongitudeRef).toString() == QLatin1String("W"))
        location.longitude = -location.longitude;
    if (gps.contains(imagekeys::Altitude)) {
        const double altitude = gps.value(imagekeys::Altitude).toDouble();
        // A reference other than 0 means below sea level, so 12 with reference 1 becomes -12.
        location.altitude = gps.value(imagekeys::AltitudeRef).toInt() != 0 ? -altitude : altitude;
    }
    return location;
}

std::optional<QDateTime> captureDateOf(const QVariantMap& properties)
{
    const QVariantMap exif = properties.value(imagekeys::Exif).toMap();
    QString text = exif.value(imagekeys::DateTimeOriginal).toString();
    const bool original = !text.isEmpty();
    // The digitised date is used only when the original one is absent or empty. An original date
    // that does not parse ends in no capture date, and assetForFile() falls back to the file's
    // time.
    if (!original)
        text = exif.value(imagekeys::DateTimeDigitized).toString();
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    // Cameras state the fraction of the second apart; it belongs to the
    // original date only.
    const QString fraction = exif.value(imagekeys::SubsecTimeOriginal).toString().trimmed();
    bool digits = original && !fraction.isEmpty();
    for (const QChar c : fraction)
        digits = digits && c.isDigit();
    // The digits are a decimal fraction, not a count of milliseconds, so they are padded on the
    // right and cut to three: "5" gives 500 ms, "07" gives 70 ms and "123456" gives 123 ms.
    if (digits)
        date = date.addMSecs(QString(fraction + QStringLiteral("00")).left(3).toInt());
    return date;
}

// What tells that a file or folder changed: its size and its time to the
// nanosecond (and for folders, that entries came or went).
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNanoseconds = -1;
    // The inode's change time also moves when a tool sets the modification time back, so a
    // replaced file of equal size and date is still noticed.
    qint64 changedNanoseconds = -1;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const QString& path)
{
    // stat() follows links, so a link has the stamp of its target, and a link to nothing has none.
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
}

struct ScannedFile {
    FileStamp stamp;
    // Empty for a file that is no asset. Keeping that answer too saves opening such files again on
    // every scan.
    std::optional<PhotoAsset> asset;
};

struct FolderScan {
    QHash<QString, ScannedFile> files;
    // Every folder the last scan walked, with its stamp then.
    QHash<QString, FileStamp> folders;
    // The identified, sorted assets of the last scan, and the index that
    // identified them.
    QString indexPath;
    std::optional<DatedAssets> assets;
};

std::mutex& scansMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Call only with scansMutex() held, and do not keep the reference or an iterator beyond the lock.
// The key is the folder's path as given, so two spellings of one folder have separate scans.
QHash<QString, FolderScan>& scans()
{
    static QHash<QString, FolderScan> kept;
    return kept;
}

} // namespace

std::optional<PhotoAsset> assetForFile(const QString& path)
{
    const QFileInfo info(path);
    PhotoAsset asset;
    asset.filePath = path;
    if (isVideoFileName(path)) {
        asset.mediaType = PhotoMediaType::Video;
        asset.creationDate = fileTimeOf(info);
        // A movie whose details cannot be read is still an asset, with a length of 0.
        if (const QMResult<av::MediaInfo> facts = av::engine().readMediaInfo(path); facts.ok()) {
            asset.durationSeconds = facts->durationSeconds;
            asset.pixelSize = facts->displaySize();
        }
        return asset;
    }
    const std::optional<ImageSource> source = ImageSource::fromFile(path);
    if (!source)
        return std::nullopt;
    asset.mediaType = PhotoMediaType::Image;
    const QVariantMap properties = source->properties().value_or(QVariantMap());
    QSize size(properties.value(imagekeys::PixelWidth).toInt(), properties.value(imagekeys::PixelHeight).toInt());
    const int orientation = properties.value(imagekeys::Orientation).toInt();
    // Orientations 5 to 8 are turned by a quarter, so width and height change places: 4000 x 3000
    // stored with orientation 6 is shown as 3000 x 4000.
    if (orientation >= 5 && orientation <= 8)
        size.transpose();
    asset.pixelSize = size;
    asset.location = gpsLocationOf(properties);
    asset.creationDate = captureDateOf(properties);
    if (!asset.creationDate)
        asset.creationDate = fileTimeOf(info);
    asset.isFavorite = readImageRating(source->data()).value_or(0) >= 5;
    return asset;
}

// A strict ordering, as std::sort requires. A missing date and an invalid one count as the same,
// and the path settles equal dates, so the order does not vary from one listing to the next.
// datedAssets() relies on undated assets being in front.
bool assetComesFirst(const PhotoAsset& a, const PhotoAsset& b)
{
    const QDateTime left = a.creationDate.value_or(QDateTime());
    const QDateTime right = b.creationDate.value_or(QDateTime());
    if (left.isValid() != right.isValid())
        return !left.isValid();
    if (left != right)
        return left < right;
    return a.filePath < b.filePath;
}

QList<PhotoAsset> scanFolder(const QString& folder)
{
    QHash<QString, ScannedFile> known;
    {
        // Only the copy is made under the lock; the walk can take long and must not block other
        // threads.
        std::lock_guard lock(scansMutex());
        known = scans().value(folder).files;
    }
    QHash<QString, ScannedFile> files;
    QHash<QString, FileStamp> folders;
    // Taken before the walk starts, so that a file added to the top folder meanwhile makes the
    // stamp out of date and the scan is not reused.
    if (const std::optional<FileStamp> stamp = stampOf(folder))
        folders.insert(folder, *stamp);
    QList<PhotoAsset> assets;
    // Hidden files and folders are left out because QDir::Hidden is not asked for, and linked
    // folders are not entered without FollowSymlinks.
    QDirIterator entries(
        folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // The stamp is taken before the file is read. Should the file change during the reading,
        // the next scan sees another stamp and reads it again.
        const std::optional<FileStamp> stamp = stampOf(path);
        if (!stamp)
            continue;
        if (entries.fileInfo().isDir()) {
            folders.insert(path, *stamp);
            continue;
        }
        ScannedFile scanned;
        scanned.stamp = *stamp;
        const auto previous = known.constFind(path);
        scanned.asset
            = previous != known.constEnd() && previous->stamp == *stamp ? previous->asset : assetForFile(path);
        if (scanned.asset)
            assets.append(*scanned.asset);
        files.insert(path, std::move(scanned));
    }
    std::lock_guard lock(scansMutex());
    FolderScan& kept = scans()[folder];
    kept.files = std::move(files);
    kept.folders = std::move(folders);
    // The old list must go together with the old stamps. Left in place, it would be checked
    // against the new folder stamps, match them, and be returned without the files just found.
    kept.assets.reset();
    return assets;
}

// Expects the order of assetComesFirst(), which makes the instants ascend for binary search. Each
// asset gets an entry, dated or not, so positions agree in both lists.
DatedAssets datedAssets(QList<PhotoAsset> sortedAssets)
{
    auto instants = std::make_shared<std::vector<qint64>>();
    instants->reserve(size_t(sortedAssets.size()));
    for (const PhotoAsset& asset : std::as_const(sortedAssets))
        instants->push_back(
            asset.creationDate && asset.creationDate->isValid() ? asset.creationDate->toMSecsSinceEpoch() : kNoInstant);
    return { std::move(sortedAssets), std::move(instants) };
}

std::optional<DatedAssets> reusableAssets(const QString& folder, const QString& indexPath)
{
    QHash<QString, FileStamp> folders;
    std::optional<DatedAssets> assets;
    {
        std::lock_guard lock(scansMutex());
        const auto found = scans().constFind(folder);
        // The same folder under another index has other identifiers, so its list cannot serve.
        if (found == scans().constEnd() || !found->assets || found->indexPath != indexPath)
            return std::nullopt;
        folders = found->folders;
        assets = found->assets;
    }
    // Files that come, go or are renamed change their folder's stamp.
    for (auto entry = folders.constBegin(); entry != folders.constEnd(); ++entry) {
        // A folder that has vanished has no stamp and so compares unequal too. This costs one
        // stat() for each folder instead of one for each file.
        if (stampOf(entry.key()) != entry.value())
            return std::nullopt;
    }
    return assets;
}

void keepAssets(const QString& folder, const QString& indexPath, const DatedAssets& assets)
{
    std::lock_guard lock(scansMutex());
    FolderScan& kept = scans()[folder];
    kept.indexPath = indexPath;
    kept.assets = assets;
}

} // namespace platform::photoscan
