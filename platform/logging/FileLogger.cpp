// The file logger: unbuffered line appends, rolling by size and age, reusing files, and dropped
// lines on failure.
#include "platform/logging/FileLogger.h"

#include "platform/foundation/WallClock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Appends formatted lines to one open file and moves on to another when a limit is reached.
// logMessage has ensureOpenLocked supply a descriptor, by keeping the current file, continuing the
// newest one or creating one, then writes and checks the size. m_fd is -1 while no file is open,
// and m_startNewFile rules out continuing an old file. Methods ending in Locked expect m_mutex to
// be held already.
FileLogger::FileLogger(std::shared_ptr<LogFileManager> manager)
    : m_manager(std::move(manager))
{
}

FileLogger::~FileLogger()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

qint64 FileLogger::maximumFileSize() const
{
    std::lock_guard lock(m_mutex);
    return m_maximumFileSize;
}

void FileLogger::setMaximumFileSize(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    // Negative values become 0, which means no limit. A lowered limit takes effect after the next
    // line is written, not at once.
    m_maximumFileSize = std::max<qint64>(0, bytes);
}

qint64 FileLogger::rollingFrequency() const
{
    std::lock_guard lock(m_mutex);
    return m_rollingFrequency;
}

void FileLogger::setRollingFrequency(qint64 seconds)
{
    std::lock_guard lock(m_mutex);
    m_rollingFrequency = std::max<qint64>(0, seconds);
}

void FileLogger::setReusesExistingLogFile(bool reuse)
{
    std::lock_guard lock(m_mutex);
    m_reuseExisting = reuse;
}

void FileLogger::setClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

QDateTime FileLogger::nowLocked() const
{
    // The clock runs with the mutex held, so it must not call back into this logger.
    return m_clock ? m_clock().toUTC() : platform::WallClock::nowUtc();
}

QString FileLogger::currentLogFilePath()
{
    std::lock_guard lock(m_mutex);
    // Asking for the path can itself roll an expired file or create a new one.
    return ensureOpenLocked() ? m_path : QString();
}

void FileLogger::rollLogFile()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
    // Without this flag the next line would find the file just closed as the newest and continue
    // it.
    m_startNewFile = true;
}

void FileLogger::willRemoveLogger()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void FileLogger::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_size = 0;
}

bool FileLogger::openExistingLocked(const QString& path)
{
    // No O_CREAT: a file that vanished since it was listed makes this fail, and ensureOpenLocked
    // then creates a new one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    // Counting starts at the size already on disk, so lines from an earlier run count towards the
    // limit.
    m_size = info.st_size;
    m_created = m_manager->creationDateOfLogFile(QFileInfo(path).fileName()).value_or(nowLocked());
    return true;
}

bool FileLogger::ensureOpenLocked()
{
    const QDateTime now = nowLocked();
    if (m_fd >= 0) {
        // With a frequency of 86400, a file created at 10:00:00 is replaced from 10:00:00 the next
        // day.
        const bool tooOld = m_rollingFrequency > 0 && m_created.secsTo(now) >= m_rollingFrequency;
        // Writes to a deleted file would still succeed through the open descriptor, but the lines
        // would be lost.
        const bool missing = !QFileInfo::exists(m_path);
        if (!tooOld && !missing)
            return true;
        closeLocked();
        m_startNewFile = true;
    }

    if (m_reuseExisting && !m_startNewFile) {
        const QStringList existing = m_manager->sortedLogFilePaths();
        if (!existing.isEmpty()) {
            const QString& newest = existing.first();
            const auto created = m_manager->creationDateOfLogFile(QFileInfo(newest).fileName());
            const qint64 size = QFileInfo(newest).size();
            // The strict comparisons here and for the size mirror the rolling tests, so a file
            // that is due to roll is not picked up again.
            const bool fresh = created && (m_rollingFrequency == 0 || created->secsTo(now) < m_rollingFrequency);
            const bool small = m_maximumFileSize == 0 || size < m_maximumFileSize;
            if (fresh && small && openExistingLocked(newest))
                return true;
        }
    }

    const QMResult<QString> created = m_manager->createNewLogFile(now);
    if (!created) {
        reportFailureLocked(m_manager->logsDirectory(), created.error());
        return false;
    }
    if (!openExistingLocked(*created)) {
        reportFailureLocked(*created, QMError::fromErrno(errno, *created));
        return false;
    }
    // The name may carry a later time than now when the manager moved it past the newest file, so
    // age counts from now instead.
    m_created = now;
    // Cleared only on success, so after a failure the next line still asks for a new file.
    m_startNewFile = false;
    return true;
}

void FileLogger::reportFailureLocked(const QString& path, const QMError& error)
{
    // Only the last failing path is remembered, and a line written in full clears it, so a later
    // failure is reported again.
    if (path == m_lastFailedPath)
        return;
    m_lastFailedPath = path;
    // Not through Log: this runs on the logging queue and must not recurse.
    const QByteArray notice
        = "FileLogger: cannot write log file " + path.toUtf8() + ": " + error.localizedDescription().toUtf8() + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, notice.constData(), notice.size());
}

void FileLogger::logMessage(const LogMessage& message)
{
    const std::optional<QString> line = lineForMessage(message);
    if (!line)
        return;
    // The newline is part of the same buffer, so it goes out together with its line.
    const QByteArray bytes = line->toUtf8() + '\n';

    std::lock_guard lock(m_mutex);
    if (!ensureOpenLocked())
        return;

    qint64 written = 0;
    // write() may accept only part of the buffer or be interrupted by a signal, so the loop
    // carries on from the first unwritten byte.
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Must come before closeLocked, which clears m_path.
            reportFailureLocked(m_path, QMError::fromErrno(n < 0 ? errno : EIO, m_path));
            // A fresh start with the next line (the file may have gone away).
            closeLocked();
            return;
        }
        written += n;
    }
    m_size += written;
    m_lastFailedPath.clear();
    // Checked after the write, so a line is never split between files and a file can exceed the
    // limit by part of its last line.
    if (m_maximumFileSize > 0 && m_size >= m_maximumFileSize) {
        closeLocked();
        m_startNewFile = true;
    }
}

} // namespace platform
