#include "QMCore/Files/QMZipHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMError archiveError(const QString& path, const QString& description)
{
    QMError error = QMError::withDescription(QMZipHelperErrorDomain, 0, description);
    error.userInfo().insert(QMFilePathErrorKey, path);
    return error;
}

// The entry's path below the destination, or nothing when the name would
// leave it (absolute, "..", empty components are dropped).
std::optional<QString> safeRelativePath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    QStringList kept;
    for (const QString& component : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".."))
            return std::nullopt;
        if (component != QLatin1String("."))
            kept.append(component);
    }
    if (kept.isEmpty())
        return QString();
    return kept.join(QLatin1Char('/'));
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

QMStatus extractEntry(zip_t* archive, zip_uint64_t index, const QString& target)
{
    // Replace whatever is there by a new file; never write through an
    // existing link.
    const QByteArray encoded = QFile::encodeName(target);
    struct stat info { };
    if (::lstat(encoded.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return archiveError(target, QStringLiteral("A folder is in the way of an archive entry."));
        if (::unlink(encoded.constData()) != 0)
            return QMError::fromErrno(errno, target);
    }
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return QMError::fromErrno(errno, target);

    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        ::close(fd);
        return archiveError(target, QString::fromUtf8(zip_strerror(archive)));
    }
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
        if (count < 0) {
            ::close(fd);
            return archiveError(target, QString::fromUtf8(zip_file_strerror(entry.get())));
        }
        if (count == 0)
            break;
        for (zip_int64_t written = 0; written < count;) {
            const ssize_t n = ::write(fd, buffer + written, size_t(count - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const int saved = errno;
                ::close(fd);
                return QMError::fromErrno(saved, target);
            }
            written += n;
        }
    }
    if (::close(fd) != 0)
        return QMError::fromErrno(errno, target);
    return {};
}

} // namespace

QMStatus QMZipHelper::unzipFileAtPath(const QString& path, const QString& destination)
{
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return archiveError(path, text);
    }

    const QDir root(destination);
    if (!QDir().mkpath(destination))
        return archiveError(destination, QStringLiteral("The destination folder could not be created."));

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName)
            return archiveError(path, QString::fromUtf8(zip_strerror(archive.get())));
        const QString name = QString::fromUtf8(rawName);
        const std::optional<QString> relative = safeRelativePath(name);
        if (!relative)
            return archiveError(path, QStringLiteral("The archive entry \"%1\" points outside the destination.").arg(name));
        if (relative->isEmpty())
            continue;
        const QString target = root.filePath(*relative);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target))
                return archiveError(target, QStringLiteral("A folder of the archive could not be created."));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).path()))
            return archiveError(target, QStringLiteral("A folder of the archive could not be created."));
        if (QMStatus status = extractEntry(archive.get(), zip_uint64_t(index), target); !status)
            return status;
    }
    return {};
}

QMStatus unzipFileAtPath(const QString& path, const QString& destination)
{
    return QMZipHelper::unzipFileAtPath(path, destination);
}
