// The web image cache: the shared instance, its "AsyncImageCache" folder under the caches
// directory, and reading and storing bytes in memory and on disk.
#include "core/entities/Attachments/ImageCache/AsyncImageCache.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Digests.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Keeps image bytes by web address in two levels, a hash in memory and one file per address in the
// working directory. data() tries memory and then the disk, copying a disk hit up; store() fills
// both levels or, without data, clears both. Each holds m_mutex for the whole call, file access
// included, so other callers do not see one level changed without the other.
const QString kAsyncImageCacheFolder = QStringLiteral("AsyncImageCache");

// One text form serves both levels: as it stands for the memory key, hashed for the file name.
QString asyncImageCacheKey(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

AsyncImageCache& AsyncImageCache::shared()
{
    // A function-local static, so the folder is chosen once even when several threads make the
    // first call.
    static AsyncImageCache cache([] {
        const QMResult<QString> caches = platform::Container::processDirectory(
            platform::Bundle::main().bundleIdentifier(), platform::ProcessDirectory::Caches, true);
        // Without a caches directory the files go below the container's root.
        const QString base = caches ? *caches : platform::Container::root().valueOr(QDir::tempPath());
        return QDir(base).filePath(kAsyncImageCacheFolder);
    }());
    return cache;
}

AsyncImageCache::AsyncImageCache(QString workingDirectory)
    : m_workingDirectory(std::move(workingDirectory))
{
    // Succeeds for an existing folder too; the chmod that follows then limits it to the owner
    // whatever the umask was.
    QDir().mkpath(m_workingDirectory);
    ::chmod(QFile::encodeName(m_workingDirectory).constData(), 0700);
}

// Must not take m_mutex: data() and store() call it while holding that non-recursive lock.
QString AsyncImageCache::diskPath(const QUrl& url) const
{
    return QDir(m_workingDirectory)
        .filePath(platform::digestHex(platform::DigestAlgorithm::sha256, asyncImageCacheKey(url).toUtf8()));
}

std::optional<QByteArray> AsyncImageCache::data(const QUrl& url)
{
    const std::lock_guard lock(m_mutex);
    const QString key = asyncImageCacheKey(url);
    if (const auto found = m_memory.constFind(key); found != m_memory.constEnd())
        return *found;
    const QString path = diskPath(url);
    if (!QFile::exists(path))
        return std::nullopt;
    QMResult<QByteArray> stored = platform::AtomicFile::read(path);
    // A file that cannot be read counts as a miss, so the caller can fetch the image again.
    if (!stored)
        return std::nullopt;
    m_memory.insert(key, *stored);
    return *stored;
}

void AsyncImageCache::store(const std::optional<QByteArray>& data, const QUrl& url)
{
    const std::lock_guard lock(m_mutex);
    const QString key = asyncImageCacheKey(url);
    if (!data) {
        m_memory.remove(key);
        QFile::remove(diskPath(url));
        return;
    }
    m_memory.insert(key, *data);
    (void)platform::AtomicFile::write(diskPath(url), *data, 0600);
}
