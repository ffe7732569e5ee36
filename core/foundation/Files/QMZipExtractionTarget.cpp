// The unpacking folder: folders and files made relative to parent handles with O_NOFOLLOW, so links
// never lead outside.
#include "core/foundation/Files/QMZipExtractionTarget.h"

#include "core/foundation/Files/QMZipHelper.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds one descriptor on the destination folder and reaches everything below it from there, one
// path component at a time. open() must succeed first; the other operations start from a duplicate
// of its descriptor, walk down through openFolders() and close each folder as they leave it.
// Obstacles found on the way are reported in the archive helper's error domain, system failures by
// errno, and callers tell the two apart by that.
QMError extractionTargetError(const QString& path, const QString& description)
{
    QMError error = QMError::withDescription(QMZipHelperErrorDomain, QMZipHelperFailedCode, description);
    error.userInfo().insert(QMFilePathErrorKey, path);
    return error;
}

} // namespace

QMZipExtractionTarget::~QMZipExtractionTarget()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QMStatus QMZipExtractionTarget::open(const QString& destination)
{
    if (!QDir().mkpath(destination))
        return extractionTargetError(destination, QStringLiteral("The destination folder could not be created."));
    const int fd = ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QMError::fromErrno(errno, destination);
    // The old folder is let go only once the new one is open, so a failed call leaves the target
    // as it was.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = destination;
    return {};
}

// Serves for messages and hooks; files are opened through descriptors, not through this path.
QString QMZipExtractionTarget::pathOf(const QStringList& components) const
{
    return QDir(m_path).filePath(components.join(QLatin1Char('/')));
}

QMResult<int> QMZipExtractionTarget::openFolders(const QStringList& components, qsizetype count) const
{
    // Works on a duplicate so that the loop can close every folder it leaves without closing m_fd.
    // With a count of 0 the duplicate is the result.
    int folder = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        return QMError::fromErrno(errno, m_path);
    for (qsizetype index = 0; index < count; ++index) {
        const QByteArray name = QFile::encodeName(components.at(index));
        // EEXIST says only that the name is taken; whether by a folder, a file or a link is
        // settled by openat() below.
        if (::mkdirat(folder, name.constData(), 0777) != 0 && errno != EEXIST) {
            const int saved = errno;
            ::close(folder);
            return QMError::fromErrno(saved, pathOf(components.mid(0, index + 1)));
        }
        const int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved first, because close() may change errno.
        const int saved = errno;
        ::close(folder);
        if (next < 0) {
            const QString path = pathOf(components.mid(0, index + 1));
            // With O_NOFOLLOW and O_DIRECTORY, a link or a plain file shows up as one of these two
            // codes.
            if (saved == ELOOP || saved == ENOTDIR)
                return extractionTargetError(
                    path, QStringLiteral("A link or file in the destination is in the way of an archive entry."));
            return QMError::fromErrno(saved, path);
        }
        folder = next;
    }
    return folder;
}

QMStatus QMZipExtractionTarget::makeFolders(const QStringList& components) const
{
    QMResult<int> folder = openFolders(components, components.size());
    if (!folder)
        return folder.error();
    ::close(*folder);
    return {};
}

QMResult<int> QMZipExtractionTarget::createFile(const QStringList& components) const
{
    if (components.isEmpty())
        return extractionTargetError(m_path, QStringLiteral("An archive entry has no name."));
    QMResult<int> folder = openFolders(components, components.size() - 1);
    if (!folder)
        return folder.error();
    const QByteArray name = QFile::encodeName(components.last());
    const QString path = pathOf(components);

    // Replace whatever is there by a new file; never write through a link.
    struct stat info { };
    // Looks at the entry itself, so a link to a folder counts as a link and is unlinked, leaving
    // its target alone.
    if (::fstatat(*folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(*folder);
            return extractionTargetError(path, QStringLiteral("A folder is in the way of an archive entry."));
        }
        if (::unlinkat(*folder, name.constData(), 0) != 0) {
            const int saved = errno;
            ::close(*folder);
            return QMError::fromErrno(saved, path);
        }
    }
    // O_EXCL makes this fail if the name has been taken again since the unlink.
    const int fd = ::openat(*folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int saved = errno;
    ::close(*folder);
    if (fd < 0)
        return QMError::fromErrno(saved, path);
    return fd;
}

void QMZipExtractionTarget::removeFile(const QStringList& components) const
{
    if (components.isEmpty())
        return;
    // The walk is the one createFile() uses. Failures are ignored, as the caller is already
    // reporting the error that led here.
    QMResult<int> folder = openFolders(components, components.size() - 1);
    if (!folder)
        return;
    ::unlinkat(*folder, QFile::encodeName(components.last()).constData(), 0);
    ::close(*folder);
}
