// The photo library: its folder and authorisation, identifiers kept in its JSON index, and assets
// fetched from the scan.
#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Digests.h"
#include "platform/photos/PhotoLibraryScan.h"

#include "platform/av/AVEngine.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/images/ImageEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Gives the files below one folder lasting identifiers and answers fetches over them. A full
// listing scans the folder, fills identifiers in from the JSON index, saves the index if new files
// turned up, sorts, and hands the result to the scan cache; fetches by options reuse that cached
// list when they can. Fetches by identifier go the other way, from index entry to path to file.
// The index is read from disk for each operation that needs it, under one process-wide mutex that
// is not recursive, so nothing that holds it may call allAssets().
std::mutex& photoIndexMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Relative path in the library's folder → local identifier.
using PhotoIndex = QMap<QString, QString>;

// A missing, unreadable or malformed index reads as an empty one, not as an error, so the next
// listing gives every file a new identifier. Entries whose value is not a string are dropped one
// by one and the rest kept.
PhotoIndex readPhotoIndex(const QString& indexPath)
{
    PhotoIndex index;
    const QMResult<QByteArray> bytes = AtomicFile::read(indexPath);
    if (!bytes)
        return index;
    const QMResult<nlohmann::json> json = qm_ParseJSON(*bytes);
    if (!json || !json->is_object())
        return index;
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (it->is_string())
            index.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get_ref<const std::string&>()));
    }
    return index;
}

void writePhotoIndex(const QString& indexPath, const PhotoIndex& index)
{
    // An empty path means there is no place to keep the index, as in shared() when the container
    // has no root. Identifiers then last only as long as the lists that carry them.
    if (indexPath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    // Starting from an explicit object makes an empty index write as {} and not as null, which
    // readPhotoIndex() would not accept as an index.
    nlohmann::json json = nlohmann::json::object();
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        json[it.key().toStdString()] = it.value().toStdString();
    // A failed write only means new identifiers are made again.
    (void)AtomicFile::write(indexPath, qm_CompactJSONText(json), 0600);
}

// The same relative path gives the same name on every device.
PhotoCloudIdentifier cloudIdentifierForRelativePath(const QString& relativePath)
{
    // SHA-256 gives 64 hex digits, of which the first 32 (16 bytes) are kept, in upper case. The
    // text hashed must be the path relative to the library folder, spelled exactly as the index
    // spells it: an absolute path, or another letter case, gives another name.
    const QByteArray pathDigest = digest(DigestAlgorithm::sha256, relativePath.toUtf8());
    return { QString::fromLatin1(pathDigest.toHex().left(32).toUpper()) };
}

QMError photoLibraryError(PhotoLibraryErrorCode code, const QString& description)
{
    return QMError::withDescription(PhotoLibraryErrorDomain, code, description);
}

// The relative path, under the canonical library folder, of a path the
// index names; empty when it leads out of the folder.
QString insideFolder(const QString& canonicalFolder, const QString& relativePath)
{
    // Resolving links and ".." before the prefix test makes the test apply to where the file
    // really is. The result is an absolute path, empty also when the file no longer exists. The
    // added slash matters: with the folder /a/Pics, the path /a/Pics2/x.jpg would otherwise pass.
    const QString path = QFileInfo(QDir(canonicalFolder).filePath(relativePath)).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(canonicalFolder + QLatin1Char('/')))
        return {};
    return path;
}

} // namespace

QString PhotoAsset::originalFilename() const
{
    return QFileInfo(filePath).fileName();
}

PhotoLibrary::PhotoLibrary(QString folder, QString indexPath)
    : m_folder(std::move(folder))
    , m_indexPath(std::move(indexPath))
{
}

QString PhotoLibrary::defaultFolder()
{
    const QString configured = qEnvironmentVariable(kPhotoLibraryFolderVariable.toLatin1().constData());
    // A variable that is set but empty counts as unset.
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

PhotoLibrary PhotoLibrary::shared()
{
    const QMResult<QString> root = Container::root();
    const QString index = root ? QDir(*root).filePath(QStringLiteral("PhotoLibrary/index.json")) : QString();
    return PhotoLibrary(defaultFolder(), index);
}

bool PhotoLibrary::isAuthorized() const
{
    // Asked of the file system on each call, so a change of permissions shows at once. Listing a
    // folder needs read permission, and reaching the files in it needs execute permission, so both
    // are tested.
    const QFileInfo info(m_folder);
    return !m_folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    return isAuthorized() ? PhotoAuthorizationStatus::Authorized : PhotoAuthorizationStatus::Denied;
}

QList<PhotoAsset> PhotoLibrary::allAssets() const
{
    if (!isAuthorized())
        return {};
    QList<PhotoAsset> assets = photoscan::scanFolder(m_folder);
    const QDir root(m_folder);
    {
        // Identifiers: reuse the index's, give new files new ones.
        std::lock_guard lock(photoIndexMutex());
        // Reading, adding and writing back happen under one lock. Two threads listing at once
        // could otherwise give the same new file two identifiers, and the later write would
        // discard the other's.
        PhotoIndex index = readPhotoIndex(m_indexPath);
        bool changed = false;
        for (PhotoAsset& asset : assets) {
            const QString relative = root.relativeFilePath(asset.filePath);
            QString identifier = index.value(relative);
            // An empty identifier stored in the index is treated like a missing one and replaced.
            if (identifier.isEmpty()) {
                identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                index.insert(relative, identifier);
                changed = true;
            }
            asset.localIdentifier = identifier;
        }
        // Entries are only ever added here, so the file needs writing only when a new path turned
        // up.
        if (changed)
            writePhotoIndex(m_indexPath, index);
    }
    std::sort(assets.begin(), assets.end(), &photoscan::assetComesFirst);
    // The cached list must be identified and sorted by now, since a later fetch by options hands
    // it out as it is and searches it by date. It must also come after scanFolder(), which clears
    // the list kept before.
    photoscan::keepAssets(m_folder, m_indexPath, photoscan::datedAssets(assets));
    return assets;
}

QList<PhotoAsset> PhotoLibrary::fetchAssets(const QStringList& localIdentifiers) const
{
    if (!isAuthorized() || localIdentifiers.isEmpty())
        return {};
    // Only identifiers the index gave out exist, so the index names the
    // files to read: a fetch never reads the whole folder.
    PhotoIndex index;
    {
        std::lock_guard lock(photoIndexMutex());
        index = readPhotoIndex(m_indexPath);
    }
    // As a set, an identifier asked for twice still gives its asset once. The order of the request
    // is lost too, which is why the matches are sorted at the end.
    const QSet<QString> wanted(localIdentifiers.cbegin(), localIdentifiers.cend());
    const QString folder = QDir(m_folder).canonicalPath();
    QList<PhotoAsset> matching;
    for (auto entry = index.constBegin(); entry != index.constEnd(); ++entry) {
        const QString identifier = entry.value();
        if (!wanted.contains(identifier))
            continue;
        // The index lives in the container, but its paths still must not
        // lead out of the library's folder.
        const QString path = insideFolder(folder, entry.key());
        if (path.isEmpty())
            continue;
        // A file that is no longer a readable picture or movie is skipped like an unknown
        // identifier.
        if (std::optional<PhotoAsset> asset = photoscan::assetForFile(path)) {
            asset->localIdentifier = identifier;
            matching.append(std::move(*asset));
        }
    }
    std::sort(matching.begin(), matching.end(), &photoscan::assetComesFirst);
    return matching;
}

std::optional<PhotoAsset> PhotoLibrary::fetchAsset(const QString& localIdentifier) const
{
    const QList<PhotoAsset> found = fetchAssets(QStringList { localIdentifier });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<PhotoAsset> PhotoLibrary::fetchAssets(const PhotoFetchOptions& options) const
{
    if (!isAuthorized())
        return {};
    // The kept list avoids both the scan and the index. Without one, allAssets() does the full
    // listing and also keeps it for the next fetch.
    std::optional<photoscan::DatedAssets> reused = photoscan::reusableAssets(m_folder, m_indexPath);
    const photoscan::DatedAssets dated = reused ? std::move(*reused) : photoscan::datedAssets(allAssets());
    const QList<PhotoAsset>& sorted = dated.assets;
    const std::vector<qint64>& instants = *dated.instants;

    // Sorted by date, undated first: a lower bound on the instants starts
    // the range and the first asset past the upper bound ends it.
    auto begin = instants.cbegin();
    // Undated assets carry the smallest possible instant and so stand at the front. Either bound
    // moves the start past them; without a bound they stay in the answer.
    if (options.createdFrom || options.createdBefore)
        begin = std::upper_bound(instants.cbegin(), instants.cend(), photoscan::kNoInstant);
    // For instants {none, 1000, 2000, 3000} with createdFrom 2000 and createdBefore 3000, the
    // start moves to index 1, then to index 2, and the loop stops at 3000, which leaves the one
    // asset at 2000.
    if (options.createdFrom)
        begin = std::lower_bound(begin, instants.cend(), options.createdFrom->toMSecsSinceEpoch());
    const std::optional<qint64> before
        = options.createdBefore ? std::optional(options.createdBefore->toMSecsSinceEpoch()) : std::nullopt;
    QList<PhotoAsset> matching;
    for (auto instant = begin; instant != instants.cend(); ++instant) {
        if (before && !(*instant < *before))
            break;
        // The two lists run in parallel, so the position of an instant is also the position of its
        // asset.
        const PhotoAsset& asset = sorted[instant - instants.cbegin()];
        if (options.mediaType && asset.mediaType != *options.mediaType)
            continue;
        matching.append(asset);
        // Counted after the media type test, so a limit of 5 for videos means five videos, not the
        // videos among the first five assets. Zero and negative limits do not stop the loop.
        if (options.fetchLimit > 0 && matching.size() >= options.fetchLimit)
            break;
    }
    return matching;
}

QHash<QString, QMResult<PhotoCloudIdentifier>> PhotoLibrary::cloudIdentifierMappings(
    const QStringList& localIdentifiers) const
{
    QHash<QString, QMResult<PhotoCloudIdentifier>> mappings;
    if (localIdentifiers.isEmpty())
        return mappings;
    PhotoIndex index;
    {
        std::lock_guard lock(photoIndexMutex());
        index = readPhotoIndex(m_indexPath);
    }
    // The index maps path to identifier, so it is turned round once here instead of being searched
    // for each identifier. No file is touched: an asset whose file has gone still has its cloud
    // identifier while its entry stays.
    QHash<QString, QString> relativeByIdentifier;
    for (auto entry = index.constBegin(); entry != index.constEnd(); ++entry)
        relativeByIdentifier.insert(entry.value(), entry.key());
    for (const QString& identifier : localIdentifiers) {
        const auto relative = relativeByIdentifier.constFind(identifier);
        if (relative == relativeByIdentifier.constEnd() || identifier.isEmpty()) {
            mappings.insert(identifier,
                photoLibraryError(
                    PhotoLibraryErrorIdentifierNotFound, QStringLiteral("No asset has the identifier ") + identifier));
            continue;
        }
        mappings.insert(identifier, cloudIdentifierForRelativePath(*relative));
    }
    return mappings;
}

QHash<PhotoCloudIdentifier, QMResult<QString>> PhotoLibrary::localIdentifierMappings(
    const QList<PhotoCloudIdentifier>& cloudIdentifiers) const
{
    QHash<PhotoCloudIdentifier, QMResult<QString>> mappings;
    if (cloudIdentifiers.isEmpty())
        return mappings;
    // Every identifier asked for gets an answer, here the same error, so a caller can tell a
    // library that cannot be read from a file that is not there.
    if (!isAuthorized()) {
        for (const PhotoCloudIdentifier& cloud : cloudIdentifiers)
            mappings.insert(cloud,
                photoLibraryError(PhotoLibraryErrorNotAuthorized, QStringLiteral("The photo library cannot be read")));
        return mappings;
    }
    // A file another device named may not be in this device's index yet:
    // the listing gives it its identifier.
    const QList<PhotoAsset> assets = allAssets();
    const QDir root(m_folder);
    // A digest cannot be turned back into a path, so the names of all present files are computed
    // and looked up. Unlike cloudIdentifierMappings(), this finds only files that exist now.
    QHash<PhotoCloudIdentifier, QString> localByCloud;
    for (const PhotoAsset& asset : assets)
        localByCloud.insert(
            cloudIdentifierForRelativePath(root.relativeFilePath(asset.filePath)), asset.localIdentifier);
    for (const PhotoCloudIdentifier& cloud : cloudIdentifiers) {
        const auto local = localByCloud.constFind(cloud);
        if (local == localByCloud.constEnd())
            mappings.insert(cloud,
                photoLibraryError(PhotoLibraryErrorIdentifierNotFound,
                    QStringLiteral("No asset has the cloud identifier ") + cloud.stringValue));
        else
            mappings.insert(cloud, *local);
    }
    return mappings;
}

QMResult<QByteArray> PhotoLibrary::dataForAsset(const PhotoAsset& asset) const
{
    return AtomicFile::read(asset.filePath);
}

QMResult<QByteArray> PhotoLibrary::imageDataForAsset(const PhotoAsset& asset) const
{
    if (asset.mediaType != PhotoMediaType::Video)
        return dataForAsset(asset);
    // A failure to get the frame is passed on as the engine's own error; PhotoLibraryErrorNoImage
    // below stands for a frame that gave no JPEG bytes.
    const QMResult<QImage> frame = av::engine().copyVideoFrame(asset.filePath, 0, std::nullopt);
    if (!frame)
        return frame.error();
    const QByteArray jpeg = encodeJPEG(*frame, 0.9);
    if (jpeg.isEmpty())
        return photoLibraryError(PhotoLibraryErrorNoImage, QStringLiteral("No picture of ") + asset.filePath);
    return jpeg;
}

QMStatus PhotoLibrary::exportVideo(const PhotoAsset& asset, const QString& destination) const
{
    // The source is read whole into memory before the destination is opened, so a failed read
    // leaves an existing destination as it was.
    const QMResult<QByteArray> bytes = dataForAsset(asset);
    if (!bytes)
        return bytes.error();
    QFile output(destination);
    // QFile buffers its writes, so a full disk may show only at the flush; the byte count alone
    // would not prove that the data was handed over.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(*bytes) != bytes->size()
        || !output.flush())
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
            QStringLiteral("Unable to export ") + asset.filePath + QStringLiteral(": ") + output.errorString());
    return {};
}

} // namespace platform
