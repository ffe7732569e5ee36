// One process's log files: their dated names, sorting by creation time, and deleting the oldest
// beyond the limit.
#include "platform/logging/LogFileManager.h"

#include "platform/logging/LogStamp.h"

#include "platform/foundation/Process/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Views of literals, not QStrings: a file logger may still roll its file
// from another thread while the static objects are destroyed at exit.
constexpr QStringView kDateFormat = u"yyyy-MM-dd--HH-mm-ss-zzz";
constexpr QStringView kExtension = u".log";

QString processShortName()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("process");
}

} // namespace

LogFileManager::LogFileManager(QString logsDirectory, QString filePrefix)
    : m_logsDirectory(QDir::cleanPath(std::move(logsDirectory)))
    , m_filePrefix(filePrefix.isEmpty() ? processShortName() : std::move(filePrefix))
{
}

void LogFileManager::setMaximumNumberOfLogFiles(unsigned count)
{
    m_maximumNumberOfLogFiles.store(count);
    // The newest file is the one a logger writes to, so it is always kept.
    const QStringList files = sortedLogFilePaths();
    deleteOldLogFiles(files.isEmpty() ? QString() : files.first());
}

QString LogFileManager::fileNameForDate(const QDateTime& date) const
{
    QString name = m_filePrefix + QLatin1Char(' ') + log_stamp::format(date.toUTC(), kDateFormat);
    name.append(kExtension);
    return name;
}

std::optional<QDateTime> LogFileManager::creationDateOfLogFile(const QString& fileName) const
{
    const QString head = m_filePrefix + QLatin1Char(' ');
    if (!fileName.startsWith(head) || !fileName.endsWith(kExtension))
        return std::nullopt;
    const QString stamp = fileName.mid(head.size(), fileName.size() - head.size() - kExtension.size());
    // Read as UTC: as a local time the stamp could fall into a daylight-saving
    // gap.
    return log_stamp::parse(stamp, kDateFormat, Qt::UTC);
}

bool LogFileManager::isLogFile(const QString& fileName) const
{
    return creationDateOfLogFile(fileName).has_value();
}

QStringList LogFileManager::sortedLogFilePaths() const
{
    if (m_logsDirectory.isEmpty())
        return {};
    const QDir dir(m_logsDirectory);
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (isLogFile(name))
            names.append(name);
    }
    // Fixed-width UTC stamps: name order is creation order.
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

QMResult<QString> LogFileManager::createNewLogFile(const QDateTime& now)
{
    if (m_logsDirectory.isEmpty())
        return QMError::fromErrno(EINVAL, m_logsDirectory);
    if (QMStatus made = makePrivateFolder(m_logsDirectory); !made)
        return made.error();

    // Never older than the newest file: names stay in creation order even
    // when the clock steps back or a deleted file's name would be free again.
    QDateTime date = now.toUTC();
    const QStringList existing = sortedLogFilePaths();
    if (!existing.isEmpty()) {
        const auto newest = creationDateOfLogFile(QFileInfo(existing.first()).fileName());
        if (newest && date <= *newest)
            date = newest->addMSecs(1);
    }
    // O_EXCL settles races with other writers.

    for (int attempt = 0; attempt < 1000; ++attempt, date = date.addMSecs(1)) {
        const QString path = QDir(m_logsDirectory).filePath(fileNameForDate(date));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            deleteOldLogFiles(path);
            return path;
        }
        if (errno != EEXIST)
            return QMError::fromErrno(errno, path);
    }
    return QMError::fromErrno(EEXIST, m_logsDirectory);
}

void LogFileManager::deleteOldLogFiles(const QString& keepPath)
{
    const unsigned limit = m_maximumNumberOfLogFiles.load();
    if (limit == 0)
        return;
    const QStringList files = sortedLogFilePaths();
    for (qsizetype i = limit; i < files.size(); ++i) {
        if (files.at(i) != keepPath)
            QFile::remove(files.at(i));
    }
}

} // namespace platform
