// The owner-only queue folder: paths by uuid, listing, enqueueing complete copies and dequeueing
// them.
#include "core/sync/EncryptedLogs/EventLoggingUploadQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMError queueError(int code, const QString& path)
{
    return QMError::fromErrno(code, path);
}

LogFileDate toLogFileDate(const QDateTime& date)
{
    return LogFileDate(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

// Copies `source` under the name `target` in `folder`, owner-only (mode
// 0600, never the source's wider permissions). The copy is written as an
// unnamed file of the folder and gets its name only once complete, so a
// pass listing the folder never takes a half-written copy for a queued log
// (it would upload the part and dequeue the log). Fails with EEXIST, leaving
// the queued copy alone, when `target` exists.
QMStatus copyOwnerOnly(const QString& source, const QString& folder, const QString& target)
{
    const QByteArray nativeSource = source.toLocal8Bit();
    const QByteArray nativeFolder = folder.toLocal8Bit();
    const QByteArray nativeTarget = target.toLocal8Bit();
    const int in = ::open(nativeSource.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return queueError(errno, source);
    const int out = ::open(nativeFolder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return queueError(error, folder);
    }
    char buffer[65536];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failure = written < 0 ? errno : EIO;
                break;
            }
            done += written;
        }
        if (failure)
            break;
    }
    ::close(in);
    if (!failure) {
        // Naming the unnamed file through its descriptor needs no privilege;
        // linkat never replaces an existing name.
        const QByteArray descriptorPath = "/proc/self/fd/" + QByteArray::number(out);
        if (::linkat(AT_FDCWD, descriptorPath.constData(), AT_FDCWD, nativeTarget.constData(), AT_SYMLINK_FOLLOW) != 0)
            failure = errno;
    }
    // An unnamed copy that failed vanishes with its descriptor.
    if (::close(out) != 0 && !failure) {
        failure = errno;
        ::unlink(nativeTarget.constData());
    }
    if (failure)
        return queueError(failure, target);
    return {};
}

} // namespace

EventLoggingUploadQueue::EventLoggingUploadQueue(QUrl storageDirectory, CreationDateReader creationDate)
    : m_storageDirectory(std::move(storageDirectory))
    , m_creationDate(std::move(creationDate))
{
}

QString EventLoggingUploadQueue::pathFor(const QString& uuid) const
{
    return QDir(m_storageDirectory.toLocalFile()).filePath(uuid);
}

QList<LogFile> EventLoggingUploadQueue::listQueuedFiles() const
{
    const QDir folder(m_storageDirectory.toLocalFile());
    if (m_storageDirectory.isEmpty() || !folder.exists())
        return {};
    const QStringList names
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    struct Dated {
        LogFile log;
        std::optional<LogFileDate> date;
    };
    QList<Dated> entries;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        entries.append({ LogFile::fromExistingFile(QUrl::fromLocalFile(path)), m_creationDate(path) });
    }
    // The ordering of LogFile values, on dates read once per entry.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Dated& left, const Dated& right) { return left.date && right.date && *left.date < *right.date; });
    QList<LogFile> logs;
    for (const Dated& entry : entries)
        logs.append(entry.log);
    return logs;
}

QMStatus EventLoggingUploadQueue::ensureStorageDirectory() const
{
    const QString path = m_storageDirectory.toLocalFile();
    if (path.isEmpty())
        return queueError(ENOENT, path);
    if (QFileInfo(path).isDir())
        return {};
    if (!QDir().mkpath(path))
        return queueError(EACCES, path);
    // Queued copies are diagnostics of this user: nobody else lists them.
    if (::chmod(path.toLocal8Bit().constData(), 0700) != 0)
        return queueError(errno, path);
    return {};
}

QMStatus EventLoggingUploadQueue::enqueueCopy(const LogFile& log) const
{
    if (!isCanonicalLogUUID(log.uuid))
        return QMError(QMPOSIXErrorDomain, QMPOSIXErrorCode(EINVAL),
            { { QMLocalizedDescriptionKey, QStringLiteral("The log identifier is not UUID text.") } });
    if (QMStatus folder = ensureStorageDirectory(); !folder)
        return folder;
    if (!log.url.isLocalFile())
        return queueError(ENOENT, log.url.toString());
    return copyOwnerOnly(log.url.toLocalFile(), m_storageDirectory.toLocalFile(), pathFor(log.uuid));
}

QMStatus EventLoggingUploadQueue::dequeue(const LogFile& log) const
{
    const QString path = pathFor(log.uuid);
    const QByteArray native = path.toLocal8Bit();
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return queueError(errno, path);
    return {};
}

QMStatus EventLoggingUploadQueue::purgeFiles(int days, const QDateTime& now) const
{
    const QDir folder(m_storageDirectory.toLocalFile());
    if (m_storageDirectory.isEmpty() || !folder.exists())
        return queueError(ENOENT, m_storageDirectory.toLocalFile());
    const LogFileDate windowStart = toLogFileDate(now.addDays(-days));
    const LogFileDate windowEnd = toLogFileDate(now);
    const QStringList names
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList marked;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const std::optional<LogFileDate> created = m_creationDate(path);
        // Compared at the window's millisecond precision, so a copy made
        // within the current millisecond is not taken for a future one.
        const auto createdMSecs
            = created ? std::optional(std::chrono::floor<std::chrono::milliseconds>(*created)) : std::nullopt;
        if (createdMSecs && (*createdMSecs < windowStart || *createdMSecs > windowEnd))
            marked.append(path);
    }
    for (const QString& path : marked) {
        const QByteArray native = path.toLocal8Bit();
        if (::unlink(native.constData()) != 0)
            return queueError(errno, path);
    }
    return {};
}
