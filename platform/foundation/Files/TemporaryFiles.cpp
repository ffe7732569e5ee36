// The private per-user temporary root checked for ownership and mode, and files and folders made in
// it exclusively.
#include "platform/foundation/Files/TemporaryFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The six X's that mkostemps and mkdtemp require and overwrite with a unique part.
const QString kUniquePlaceholder = QStringLiteral("XXXXXX");

QMError rootError(int code, const QString& path, const QString& reason)
{
    QMError error = QMError::fromErrno(code, path);
    error.userInfo().insert(
        QMLocalizedDescriptionKey, QStringLiteral("The temporary directory %1 is unsafe: %2").arg(path, reason));
    return error;
}

// The pattern has to be a bare name, so that the result lies directly in the root:
// "export-XXXXXX.png" passes, "../XXXXXX" and "a/XXXXXX" do not.
QMStatus validatePattern(const QString& pattern)
{
    if (!pattern.contains(kUniquePlaceholder) || pattern.contains(QLatin1Char('/'))
        || pattern.contains(QStringLiteral("..")) || pattern.contains(QChar(0)))
        return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL),
            QStringLiteral("Invalid temporary name pattern \"%1\"").arg(pattern));
    return {};
}

// A relative TMPDIR would change meaning with the current directory, so it is passed over for
// /tmp, as is an unset or empty one.
QString temporaryBase()
{
    const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
    if (fromEnvironment.startsWith(QLatin1Char('/')))
        return fromEnvironment;
    return QStringLiteral("/tmp");
}

} // namespace

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
{
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Only the descriptor goes; the file stays on disk until remove() is called.
TemporaryFile::~TemporaryFile()
{
    close();
}

// The caller now has to close the descriptor. The path stays, so remove() still works afterwards.
int TemporaryFile::takeFd()
{
    return std::exchange(m_fd, -1);
}

void TemporaryFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The path is kept after success, so a second call normally fails with ENOENT, as does a call on
// an object without a path.
QMStatus TemporaryFile::remove()
{
    close();
    if (m_path.isEmpty())
        return QMError::fromErrno(ENOENT);
    if (::unlink(QFile::encodeName(m_path).constData()) != 0)
        return QMError::fromErrno(errno, m_path);
    return {};
}

QMResult<QString> TemporaryFiles::root()
{
    const uid_t uid = ::geteuid();
    QString base = temporaryBase();
    // "/var/tmp//" becomes "/var/tmp". A lone "/" stops the loop and is turned into an empty
    // string below, so the path does not start with two slashes.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString path = (base == QStringLiteral("/") ? QString() : base) + QStringLiteral("/quillmark-%1").arg(uid);
    const QByteArray nativePath = QFile::encodeName(path);

    // Creating first and asking later leaves no gap between a test and the mkdir. EEXIST is the
    // usual case once the root has been made, and the entry then has to pass the checks below.
    const bool created = ::mkdir(nativePath.constData(), 0700) == 0;
    if (!created && errno != EEXIST)
        return QMError::fromErrno(errno, path);

    struct stat status { };
    // lstat looks at the entry itself; stat would follow a link, and the S_ISLNK test could never
    // be true.
    if (::lstat(nativePath.constData(), &status) != 0)
        return QMError::fromErrno(errno, path);
    if (S_ISLNK(status.st_mode))
        return rootError(ELOOP, path, QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(status.st_mode))
        return rootError(ENOTDIR, path, QStringLiteral("it is not a directory"));
    // In a shared folder such as /tmp another user can make this name first, and the owner of a
    // folder controls its entries.
    if (status.st_uid != uid)
        return rootError(EPERM, path, QStringLiteral("it belongs to user %1").arg(status.st_uid));
    // Only a root made by this very call is corrected with chmod. An existing one with mode 0755,
    // say, is refused, and the message shows the mode in octal as 755.
    if ((status.st_mode & 07777) != 0700) {
        // A root we just made may lack bits only because of the umask.
        if (!created || ::chmod(nativePath.constData(), 0700) != 0)
            return rootError(EPERM, path, QStringLiteral("its mode is %1, not 700").arg(status.st_mode & 07777, 0, 8));
    }
    return path;
}

QMResult<TemporaryFile> TemporaryFiles::createFile(const QString& pattern)
{
    if (QMStatus valid = validatePattern(pattern); !valid)
        return valid.error();
    const QMResult<QString> directory = root();
    if (!directory)
        return directory.error();

    // mkostemps has to know how many bytes follow the X's: "a-XXXXXX.txt" gives the suffix ".txt"
    // and the length 4. It is measured after encoding, since one character may take several bytes.
    const qsizetype placeholder = pattern.lastIndexOf(kUniquePlaceholder);
    const QByteArray suffix = QFile::encodeName(pattern.mid(placeholder + kUniquePlaceholder.size()));
    QByteArray name = QFile::encodeName(*directory + QLatin1Char('/') + pattern);
    // mkostemps opens with O_EXCL and mode 0600: an existing name is never reused.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return QMError::fromErrno(errno, *directory + QLatin1Char('/') + pattern);
    return TemporaryFile(QFile::decodeName(name), fd);
}

QMResult<QString> TemporaryFiles::createDirectory(const QString& pattern)
{
    if (QMStatus valid = validatePattern(pattern); !valid)
        return valid.error();
    // mkdtemp takes no suffix length and wants the X's at the very end.
    if (!pattern.endsWith(kUniquePlaceholder))
        return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL),
            QStringLiteral("A temporary directory pattern must end with XXXXXX: \"%1\"").arg(pattern));
    const QMResult<QString> directory = root();
    if (!directory)
        return directory.error();

    QByteArray name = QFile::encodeName(*directory + QLatin1Char('/') + pattern);
    // The new folder has mode 0700. Only its path is returned, so removing it is left to the
    // caller.
    if (!::mkdtemp(name.data()))
        return QMError::fromErrno(errno, *directory + QLatin1Char('/') + pattern);
    return QFile::decodeName(name);
}

} // namespace platform
