// Whole-file reads and writes, and the private folders media pass through.
#include "core/foundation/Files/QMWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Reads and writes whole files through QFile and prepares owner-only folders, turning failures
// into errno-style errors that carry the path. The functions share no state and can be called in
// any order; writing truncates the target in place.
QMResult<QByteArray> QMReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QMError::fromErrno(ENOENT, path);
    QByteArray bytes = file.readAll();
    // readAll() has no failure value of its own, so error() is what tells a failed read from an
    // empty file.
    if (file.error() != QFileDevice::NoError)
        return QMError::fromErrno(EIO, path);
    return bytes;
}

QMStatus QMWriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QMError::fromErrno(EACCES, path);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int code = file.error() == QFileDevice::ResourceError ? ENOSPC : EIO;
        file.close();
        QFile::remove(path);
        return QMError::fromErrno(code, path);
    }
    return {};
}

QMStatus QMPreparePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return QMError::fromErrno(ENOENT, path);
    const QString folder = QDir::cleanPath(path);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray native = QFile::encodeName(folder);
    // mkdir() makes the last folder, not mkpath(), because its result tells a folder made here
    // from one that already existed.
    const bool created = ::mkdir(native.constData(), 0700) == 0;
    if (!created && errno != EEXIST)
        return QMError::fromErrno(errno, folder);
    struct stat status { };
    if (::lstat(native.constData(), &status) != 0)
        return QMError::fromErrno(errno, folder);
    if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return QMError::fromErrno(EPERM, folder);
    // Under a umask of 0200 a new folder comes out as 0500 and is set to 0700; an existing 0755
    // folder is refused.
    if ((status.st_mode & 07777) != 0700) {
        if (!created || ::chmod(native.constData(), 0700) != 0)
            return QMError::fromErrno(EPERM, folder);
    }
    return {};
}
