#pragma once
// The log files of one process in one directory.
//
// File names are "<prefix> <yyyy-MM-dd--HH-mm-ss-SSS>.log" with the creation
// time in UTC, so sorting the names sorts the files by creation time. Files in
// the directory that do not follow this pattern for the prefix are never
// touched. Creating a file (and lowering the limit) deletes the oldest files
// beyond maximumNumberOfLogFiles.
//
// Thread-safe.

#include "platform_logging_export.h"
#include "platform/foundation/QMError.h"
#include "platform/foundation/WallClock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace platform {

class PLATFORM_LOGGING_EXPORT LogFileManager {
public:
    static constexpr unsigned kDefaultMaximumNumberOfLogFiles = 10;

    // `filePrefix` defaults to the process's short name. An empty
    // `logsDirectory` names no directory: nothing is listed or created.
    explicit LogFileManager(QString logsDirectory, QString filePrefix = {});

    const QString& logsDirectory() const { return m_logsDirectory; }
    const QString& filePrefix() const { return m_filePrefix; }

    // 0 keeps every file.
    unsigned maximumNumberOfLogFiles() const { return m_maximumNumberOfLogFiles.load(); }
    void setMaximumNumberOfLogFiles(unsigned count);

    // Paths of this prefix's log files, newest first.
    QStringList sortedLogFilePaths() const;
    bool isLogFile(const QString& fileName) const;
    // The creation time encoded in a log file's name.
    std::optional<QDateTime> creationDateOfLogFile(const QString& fileName) const;

    // Creates the directory if needed and a new, empty log file named after
    // `now`, or one millisecond after the newest existing file when `now` is
    // not later, then deletes the oldest files beyond the limit.
    QMResult<QString> createNewLogFile(const QDateTime& now = platform::WallClock::nowUtc());

    // Deletes the oldest files so that at most maximumNumberOfLogFiles remain;
    // `keepPath` is never deleted.
    void deleteOldLogFiles(const QString& keepPath = {});

private:
    QString fileNameForDate(const QDateTime& date) const;

    const QString m_logsDirectory;
    const QString m_filePrefix;
    std::atomic<unsigned> m_maximumNumberOfLogFiles { kDefaultMaximumNumberOfLogFiles };
};

} // namespace platform
