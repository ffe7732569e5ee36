// The system's private folders made 0700, and group and other permissions taken off older ones once
// per start, below the cache and state roots and beside the store.
#include "platform/foundation/Process/PrivateFolders.h"

#include "platform/foundation/Process/Container.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

// Takes off the bits beyond `allowed` (a folder's 0700, a file's 0600).
void narrowMode(const QString& path, mode_t allowed)
{
    // Only ever removes permissions, so a folder already at 0500 stays at 0500. A path that has
    // vanished, or a chmod that fails, is passed over silently.
    const QByteArray native = QFile::encodeName(path);
    struct stat status { };
    // chmod() follows links, so without this lstat() check a link would have its target's mode
    // changed.
    if (::lstat(native.constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    // The mask keeps the set-id and sticky bits in view too, so they are taken off with the rest.
    // For a folder at 0755 and 0700 allowed, 0755 & ~0700 is 055, not zero, and the new mode is
    // 0700.
    const mode_t mode = status.st_mode & 07777;
    if ((mode & ~allowed) != 0)
        (void)::chmod(native.constData(), mode & allowed);
}

void tightenTree(const QString& root)
{
    if (!QFileInfo(root).isDir())
        return;
    narrowMode(root, 0700);
    // Hidden brings in dot files, which the listing would otherwise leave out. Without
    // FollowSymlinks the iterator does not descend into linked folders, so the walk stays below
    // the root.
    QDirIterator entries(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        if (!info.isSymLink())
            narrowMode(path, info.isDir() ? 0700 : 0600);
    }
}

} // namespace

QMStatus makePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return QMError::fromErrno(EINVAL, path);
    // Made absolute and cleaned first, so that the loop below can cut at each slash without
    // meeting "..", "." or doubled slashes.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    // Each pass that reaches a slash or the end makes one ancestor, outermost first: "/a/b" gives
    // "/a" at end 2 and "/a/b" at end 4.
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end != native.size() && native.at(end) != '/')
            continue;
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), 0700) == 0)
            continue;
        // Saved before stat() can overwrite it. Whatever mkdir() failed with, a folder that is
        // already there counts as success, and since stat() follows links, so does a link to one.
        const int error = errno;
        struct stat status { };
        if (::stat(prefix.constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                continue;
            return QMError::fromErrno(ENOTDIR, QFile::decodeName(prefix));
        }
        return QMError::fromErrno(error, QFile::decodeName(prefix));
    }
    return {};
}

void tightenPrivateFolderTree(const QString& root)
{
    if (!QFileInfo(root).isDir())
        return;
    narrowMode(root, 0700);
    QDirIterator folders(
        root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString path = folders.next();
        if (!folders.fileInfo().isSymLink())
            narrowMode(path, 0700);
    }
}

void tightenPrivateFolders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A root that cannot be determined is skipped without keeping the other from being
        // tightened.
        for (const QMResult<QString>& root : { Container::cacheRoot(false), Container::stateRoot(false) }) {
            if (root)
                tightenTree(*root);
        }
    });
}

} // namespace platform
