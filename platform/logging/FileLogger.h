#pragma once
// A logger that appends lines to the newest log file of a LogFileManager and
// rolls to a new file when the current one reaches maximumFileSize or is older
// than rollingFrequency. Each line is written with one unbuffered write, so a
// crash loses nothing that was logged before it.
//
// Failures never reach the caller: when no file can be opened or written, the
// line is dropped (one notice per failing path goes to standard error) and the
// next line tries again.
//
// Thread-safe.

#include "platform_logging_export.h"
#include "platform/logging/LogFileManager.h"
#include "platform/logging/Logger.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class PLATFORM_LOGGING_EXPORT FileLogger : public Logger {
public:
    static constexpr qint64 kDefaultMaximumFileSize = 1024 * 1024;
    static constexpr qint64 kDefaultRollingFrequencySeconds = 24 * 60 * 60;

    explicit FileLogger(std::shared_ptr<LogFileManager> manager);
    ~FileLogger() override;

    const std::shared_ptr<LogFileManager>& logFileManager() const { return m_manager; }

    // 0 switches the limit off.
    qint64 maximumFileSize() const;
    void setMaximumFileSize(qint64 bytes);
    qint64 rollingFrequency() const;
    void setRollingFrequency(qint64 seconds);
    // When on (the default), the newest existing file is continued if it is
    // still within both limits; otherwise every logger starts a new file.
    void setReusesExistingLogFile(bool reuse);

    // The file lines go to now, opened (or created) if needed; empty when no
    // file can be opened.
    QString currentLogFilePath();
    // Closes the current file; the next line starts a new one.
    void rollLogFile();

    void logMessage(const LogMessage& message) override;
    void willRemoveLogger() override;

    // For tests: the clock used for file ages and new file names.
    void setClock(std::function<QDateTime()> clock);

private:
    bool ensureOpenLocked();
    bool openExistingLocked(const QString& path);
    void closeLocked();
    QDateTime nowLocked() const;
    void reportFailureLocked(const QString& path, const QMError& error);

    const std::shared_ptr<LogFileManager> m_manager;
    mutable std::mutex m_mutex;
    qint64 m_maximumFileSize = kDefaultMaximumFileSize;
    qint64 m_rollingFrequency = kDefaultRollingFrequencySeconds;
    bool m_reuseExisting = true;
    std::function<QDateTime()> m_clock;

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    QDateTime m_created;
    QString m_lastFailedPath;
    bool m_startNewFile = false;
};

} // namespace platform
