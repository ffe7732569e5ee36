#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Container.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/images/ImageSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

std::mutex& photoIndexMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool isVideoFileName(const QString& path)
{
    static const QStringList extensions { QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                          QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                          QStringLiteral("3gp") };
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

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
    if (!gps.contains(imagekeys::Latitude) || !gps.contains(imagekeys::Longitude))
        return std::nullopt;
    PhotoAssetLocation location;
    location.latitude = gps.value(imagekeys::Latitude).toDouble();
    location.longitude = gps.value(imagekeys::Longitude).toDouble();
    if (gps.value(imagekeys::LatitudeRef).toString() == QLatin1String("S"))
        location.latitude = -location.latitude;
    if (gps.value(imagekeys::LongitudeRef).toString() == QLatin1String("W"))
        location.longitude = -location.longitude;
    if (gps.contains(imagekeys::Altitude)) {
        const double altitude = gps.value(imagekeys::Altitude).toDouble();
        location.altitude = gps.value(imagekeys::AltitudeRef).toInt() != 0 ? -altitude : altitude;
    }
    return location;
}

std::optional<QDateTime> captureDateOf(const QVariantMap& properties)
{
    const QVariantMap exif = properties.value(imagekeys::Exif).toMap();
    QString text = exif.value(imagekeys::DateTimeOriginal).toString();
    if (text.isEmpty())
        text = exif.value(imagekeys::DateTimeDigitized).toString();
    const QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The asset of one file, without its identifier; none for other files.
std::optional<PhotoAsset> assetForFile(const QString& path)
{
    const QFileInfo info(path);
    PhotoAsset asset;
    asset.filePath = path;
    if (isVideoFileName(path)) {
        asset.mediaType = PhotoMediaType::Video;
        asset.creationDate = fileTimeOf(info);
        return asset;
    }
    const std::optional<ImageSource> source = ImageSource::fromFile(path);
    if (!source)
        return std::nullopt;
    asset.mediaType = PhotoMediaType::Image;
    const QVariantMap properties = source->properties().value_or(QVariantMap());
    QSize size(properties.value(imagekeys::PixelWidth).toInt(), properties.value(imagekeys::PixelHeight).toInt());
    const int orientation = properties.value(imagekeys::Orientation).toInt();
    if (orientation >= 5 && orientation <= 8)
        size.transpose();
    asset.pixelSize = size;
    asset.location = gpsLocationOf(properties);
    asset.creationDate = captureDateOf(properties);
    if (!asset.creationDate)
        asset.creationDate = fileTimeOf(info);
    return asset;
}

// Oldest first: assets without a date first, then by date, then by path.
bool photoAssetComesFirst(const PhotoAsset& a, const PhotoAsset& b)
{
    const QDateTime left = a.creationDate.value_or(QDateTime());
    const QDateTime right = b.creationDate.value_or(QDateTime());
    if (left.isValid() != right.isValid())
        return !left.isValid();
    if (left != right)
        return left < right;
    return a.filePath < b.filePath;
}

QJsonObject readPhotoIndex(const QString& indexPath)
{
    const QMResult<QByteArray> bytes = AtomicFile::read(indexPath);
    if (!bytes)
        return {};
    return QJsonDocument::fromJson(*bytes).object();
}

} // namespace

PhotoLibrary::PhotoLibrary(QString folder, QString indexPath)
    : m_folder(std::move(folder)), m_indexPath(std::move(indexPath))
{
}

QString PhotoLibrary::defaultFolder()
{
    const QString configured = qEnvironmentVariable(kPhotoLibraryFolderVariable.toLatin1().constData());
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
    const QFileInfo info(m_folder);
    return !m_folder.isEmpty() && info.isDir() && info.isReadable();
}

QList<PhotoAsset> PhotoLibrary::allAssets() const
{
    if (!isAuthorized())
        return {};
    const QDir root(m_folder);
    QList<PhotoAsset> assets;
    QDirIterator files(m_folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (std::optional<PhotoAsset> asset = assetForFile(path))
            assets.append(std::move(*asset));
    }

    {
        // Identifiers: reuse the index's, give new files new ones.
        std::lock_guard lock(photoIndexMutex());
        QJsonObject index = readPhotoIndex(m_indexPath);
        bool changed = false;
        for (PhotoAsset& asset : assets) {
            const QString relative = root.relativeFilePath(asset.filePath);
            QString identifier = index.value(relative).toString();
            if (identifier.isEmpty()) {
                identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                index.insert(relative, identifier);
                changed = true;
            }
            asset.localIdentifier = identifier;
        }
        if (changed && !m_indexPath.isEmpty()) {
            QDir().mkpath(QFileInfo(m_indexPath).absolutePath());
            // A failed write only means new identifiers are made again.
            (void)AtomicFile::write(m_indexPath, QJsonDocument(index).toJson(QJsonDocument::Compact), 0600);
        }
    }

    std::sort(assets.begin(), assets.end(), &photoAssetComesFirst);
    return assets;
}

QList<PhotoAsset> PhotoLibrary::fetchAssets(const QStringList& localIdentifiers) const
{
    if (!isAuthorized() || localIdentifiers.isEmpty())
        return {};
    // Only identifiers the index gave out exist, so the index names the
    // files to read: a fetch never reads the whole folder.
    QJsonObject index;
    {
        std::lock_guard lock(photoIndexMutex());
        index = readPhotoIndex(m_indexPath);
    }
    const QSet<QString> wanted(localIdentifiers.cbegin(), localIdentifiers.cend());
    const QString folder = QDir(m_folder).canonicalPath();
    QList<PhotoAsset> matching;
    for (auto entry = index.constBegin(); entry != index.constEnd(); ++entry) {
        const QString identifier = entry.value().toString();
        if (!wanted.contains(identifier))
            continue;
        // The index lives in the container, but its paths still must not
        // lead out of the library's folder.
        const QString path = QFileInfo(QDir(folder).filePath(entry.key())).canonicalFilePath();
        if (path.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
            continue;
        if (std::optional<PhotoAsset> asset = assetForFile(path)) {
            asset->localIdentifier = identifier;
            matching.append(std::move(*asset));
        }
    }
    std::sort(matching.begin(), matching.end(), &photoAssetComesFirst);
    return matching;
}

std::optional<PhotoAsset> PhotoLibrary::fetchAsset(const QString& localIdentifier) const
{
    const QList<PhotoAsset> found = fetchAssets({ localIdentifier });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QMResult<QByteArray> PhotoLibrary::dataForAsset(const PhotoAsset& asset) const
{
    return AtomicFile::read(asset.filePath);
}

} // namespace platform
