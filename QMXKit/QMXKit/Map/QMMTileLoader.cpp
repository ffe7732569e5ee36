// Map tiles kept in memory and in a per-template disk cache, fetched when missing and pruned after
// a week.
#include "QMXKit/Map/QMMTileLoader.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

namespace {

// Replies open at once; further wishes wait in m_queue until a finished one calls startNext.
constexpr int kMaximumTileRequests = 8;
constexpr qsizetype kMaximumTileQueue = 256;
constexpr qint64 kMaximumTileBytes = 2 * 1024 * 1024;
// 604800 seconds. tile() reads a file younger than this and pruneCache deletes one at or beyond
// it, so the two agree at the boundary.
constexpr qint64 kTileLifetimeSeconds = 7 * 24 * 3600;
// Memory cache cost in kilobytes: about 48 MB of decoded tiles.
constexpr int kTileMemoryCostKB = 48 * 1024;

// Rounded down but never below 1, so even a tiny tile counts against the cache's budget. A 256 by
// 256 image at 4 bytes a pixel is 262144 bytes, a cost of 256, and 192 of those fill the cache.
int tileCostKB(const QImage& image)
{
    return std::max<int>(1, int(image.sizeInBytes() / 1024));
}

} // namespace

QMMTileLoader::QMMTileLoader(
    const QString& cacheDirectory, const QList<QSslCertificate>& additionalAuthorities, QObject* parent)
    : QObject(parent)
    , m_cacheDirectory(cacheDirectory)
    , m_transport(new QMHTTPTransport(additionalAuthorities, this))
    , m_memory(kTileMemoryCostKB)
{
}

QMMTileLoader::~QMMTileLoader() = default;

QMMTileLoader* QMMTileLoader::shared()
{
    static QMMTileLoader* loader = [] {
        const QString images = QuillmarkConfig::sharedConfig().imageCacheDirectoryURL().toLocalFile();
        // The tiles go in a sibling of the image cache folder. An empty path leaves the loader
        // with memory only, as filePath then answers an empty string.
        const QString folder
            = images.isEmpty() ? QString() : QFileInfo(images).dir().filePath(QStringLiteral("MapTiles"));
        if (!folder.isEmpty()) {
            const QDateTime now = QMClock::currentDateLocal();
            platform::DispatchQueue::global(platform::QualityOfService::Background).async([folder, now] {
                pruneCache(folder, now);
            });
        }
        return new QMMTileLoader(folder);
    }();
    return loader;
}

void QMMTileLoader::pruneCache(const QString& cacheDirectory, const QDateTime& now)
{
    if (cacheDirectory.isEmpty())
        return;
    QDirIterator files(cacheDirectory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // A file dated in the future gives a negative age and stays.
        if (file.lastModified().secsTo(now) >= kTileLifetimeSeconds)
            QFile::remove(file.filePath());
    }
    // Deepest folders first, so a folder emptied of folders goes too.
    QStringList folders;
    QDirIterator dirs(cacheDirectory, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        folders.append(dirs.next());
    // A folder's path is longer than that of any folder containing it, so descending length puts
    // children before parents.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : std::as_const(folders))
        QDir().rmdir(folder); // only when empty
}

QString QMMTileLoader::cacheKey(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const
{
    return QStringLiteral("%1|%2/%3/%4").arg(urlTemplate.text()).arg(key.z).arg(key.x).arg(key.y);
}

// One folder for each template, then z, then x, with y as the file name. The name has no suffix,
// so reading it back relies on QImage recognising the format from the content.
QString QMMTileLoader::filePath(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const
{
    if (m_cacheDirectory.isEmpty())
        return {};
    return QDir(m_cacheDirectory)
        .filePath(
            QStringLiteral("%1/%2/%3/%4").arg(qm_MD5(urlTemplate.text().toUtf8())).arg(key.z).arg(key.x).arg(key.y));
}

// Looks in memory only: it neither reads the disk nor queues a request.
std::optional<QImage> QMMTileLoader::cachedTile(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key) const
{
    if (const QImage* image = m_memory.object(cacheKey(urlTemplate, key)))
        return *image;
    return std::nullopt;
}

// Tries memory, then disk, then queues a request. An empty result means the tile is not at hand;
// if a fetch succeeds, tileLoaded tells so later.
std::optional<QImage> QMMTileLoader::tile(const QMMTileURLTemplate& urlTemplate, const QMMTileKey& key)
{
    const QString cacheKeyText = cacheKey(urlTemplate, key);
    if (const QImage* image = m_memory.object(cacheKeyText))
        return *image;
    const QString path = filePath(urlTemplate, key);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists() && info.lastModified().secsTo(QMClock::currentDateLocal()) < kTileLifetimeSeconds) {
            QImage image(path);
            if (!image.isNull()) {
                // The cache owns its copy and may evict it at any time, so the local image is
                // returned, not the cached pointer.
                m_memory.insert(cacheKeyText, new QImage(image), tileCostKB(image));
                return image;
            }
        }
    }
    if (m_failed.contains(cacheKeyText) || m_wanted.contains(cacheKeyText))
        return std::nullopt;
    // A key stays in m_wanted while queued and while in flight, which keeps repeated calls from
    // requesting a tile twice.
    m_wanted.insert(cacheKeyText);
    m_queue.append(Wish { urlTemplate, key, cacheKeyText });
    // Wish 257 pushes out the oldest one. Its key must leave m_wanted too, or later calls for that
    // tile would never queue it again.
    while (m_queue.size() > kMaximumTileQueue)
        m_wanted.remove(m_queue.takeFirst().cacheKey);
    startNext();
    return std::nullopt;
}

void QMMTileLoader::startNext()
{
    while (m_inFlight.size() < kMaximumTileRequests && !m_queue.isEmpty()) {
        // The newest wish goes first, the opposite end from where the overflow is dropped.
        const Wish wish = m_queue.takeLast();
        const std::optional<QUrl> url = wish.urlTemplate.urlForTile(wish.key.z, wish.key.x, wish.key.y);
        if (!url) {
            // No request was made, so this wish takes up no slot and the loop goes on to the next.
            m_wanted.remove(wish.cacheKey);
            m_failed.insert(wish.cacheKey);
            continue;
        }
        QNetworkRequest request(*url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillmark"));
        QMReplyLimits limits = QMReplyLimits::inMemory(std::chrono::seconds(30));
        limits.maximumBodyBytes = kMaximumTileBytes;
        QNetworkReply* reply = m_transport->send(request, "GET", limits);
        m_inFlight.insert(reply, wish);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            const auto found = m_inFlight.find(reply);
            if (found == m_inFlight.end())
                return;
            const Wish done = *found;
            // The slot is freed before finished() runs, because a slot connected to tileLoaded may
            // call tile() and so re-enter startNext.
            m_inFlight.erase(found);
            finished(reply, done);
            // Deletion is deferred because this runs inside the reply's own signal.
            reply->deleteLater();
            startNext();
        });
    }
}

void QMMTileLoader::finished(QNetworkReply* reply, const Wish& wish)
{
    m_wanted.remove(wish.cacheKey);
    const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply);
    // A transport failure and any status other than 200 both become empty bytes, so they end in
    // m_failed just like data that does not decode.
    const QByteArray bytes
        = outcome.isResponse() && outcome.statusCode == QMHTTPStatusOK ? reply->readAll() : QByteArray();
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    if (image.isNull()) {
        m_failed.insert(wish.cacheKey);
        return;
    }
    const QString path = filePath(wish.urlTemplate, wish.key);
    if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).path())) {
        // The received bytes are stored unchanged. QSaveFile replaces the target only on commit,
        // so a short write leaves no partial tile and an expired file is overwritten whole.
        QSaveFile file(path);
        // A tile that cannot be kept on disk is still shown.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            (void)file.commit();
    }
    // Inserted before the signal, so a receiver that asks for the tile at once can find it in
    // memory.
    m_memory.insert(wish.cacheKey, new QImage(image), tileCostKB(image));
    emit tileLoaded(wish.urlTemplate.text(), wish.key.z, wish.key.x, wish.key.y);
}
