// Exclusively created temporary files and directories, the process-wide ones in the private root,
// and their sweep.
#include "core/foundation/Files/QMTemporaryPaths.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "platform/foundation/Files/TemporaryFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>
#include <vector>

namespace {

const QString kTempFilePrefix = QStringLiteral("Quillmark_");
const QString kTempFileSuffix = QStringLiteral(".tmp");
const QString kTempDirectoryPrefix = QStringLiteral("quillmarkdir.");
// A folder this recently changed may still be between its creation and its
// lock in the process that made it.
constexpr qint64 kAbandonedAfterSeconds = 60;

// The descriptors by which this process holds its temporary folders. A
// folder's descriptor is closed once the folder is gone (no links left),
// checked whenever another folder is made, so the list stays as short as
// the set of live folders.
std::mutex& heldFoldersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<int>& heldFolders()
{
    static std::vector<int> descriptors;
    return descriptors;
}

void holdFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    std::lock_guard lock(heldFoldersMutex());
    std::vector<int>& held = heldFolders();
    std::erase_if(held, [](int existing) {
        struct stat info { };
        if (::fstat(existing, &info) == 0 && info.st_nlink > 0)
            return false;
        ::close(existing);
        return true;
    });
    held.push_back(fd);
}

} // namespace

QMResult<QString> tempFilePathInDirectory(const QString& directory)
{
    QByteArray pattern
        = QFile::encodeName(QDir(directory).filePath(kTempFilePrefix + QStringLiteral("XXXXXX") + kTempFileSuffix));
    const int fd = ::mkstemps(pattern.data(), int(kTempFileSuffix.size()));
    if (fd < 0)
        return QMError::fromErrno(errno, directory);
    ::close(fd);
    return QFile::decodeName(pattern);
}

QMResult<QString> tempFilePath()
{
    auto file = platform::TemporaryFiles::createFile(kTempFilePrefix + QStringLiteral("XXXXXX") + kTempFileSuffix);
    if (!file)
        return file.error();
    file->close();
    return file->path();
}

QMResult<QUrl> tempFileURL()
{
    auto path = tempFilePath();
    if (!path)
        return path.error();
    return QUrl::fromLocalFile(*path);
}

QMResult<QUrl> tempFileURL(const QUrl& directory)
{
    auto path = tempFilePathInDirectory(directory.toLocalFile());
    if (!path)
        return path.error();
    return QUrl::fromLocalFile(*path);
}

QMResult<QUrl> tempDirectoryURL()
{
    auto path = platform::TemporaryFiles::createDirectory(QStringLiteral("quillmarkdir.XXXXXX"));
    if (!path) {
        QMLogError("Unable to create a temporary directory: %@", path.error().description());
        return path.error();
    }
    holdFolder(*path);
    QString directory = *path;
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return QUrl::fromLocalFile(directory);
}

std::optional<QList<QUrl>> existingQuillmarkTempFiles()
{
    auto root = platform::TemporaryFiles::root();
    if (!root)
        return std::nullopt;
    const QDir directory(*root);
    if (!directory.isReadable())
        return std::nullopt;
    QList<QUrl> urls;
    const QStringList names
        = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        urls.append(QUrl::fromLocalFile(directory.filePath(name)));
    return urls;
}

int deleteAbandonedTempDirectories(const QString& root)
{
    const QDir directory(root);
    const QStringList names = directory.entryList({ kTempDirectoryPrefix + QLatin1Char('*') },
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const qint64 now = QMClock::currentDateUtc().toSecsSinceEpoch();
    int deleted = 0;
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue; // a link or a file under that name: not ours to judge
        struct stat info { };
        const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid();
        const bool settled = ours && now - qint64(info.st_mtime) >= kAbandonedAfterSeconds;
        // A live process holds its folders shared; the exclusive lock is
        // only to be had on a folder nobody holds.
        if (settled && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (QDir(path).removeRecursively()) {
                QMLogInfo("Removed the abandoned temporary folder %@", name);
                ++deleted;
            }
        }
        ::close(fd);
    }
    return deleted;
}

int deleteAbandonedTempDirectories()
{
    auto root = platform::TemporaryFiles::root();
    return root ? deleteAbandonedTempDirectories(*root) : 0;
}
